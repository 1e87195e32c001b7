#pragma once

// Loads Qt's own Russian texts (standard buttons, file dialogs) into the application, so that
// they speak the program's language. Returns false when Qt's translation is not installed.
bool InstallQtRussianTranslation();
