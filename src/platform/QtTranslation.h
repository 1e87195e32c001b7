#pragma once

// Loads Qt's own Russian texts (standard buttons, file dialogs) into the application and makes
// Russian the default locale, so that they speak the program's language. Returns false when
// Qt's translation is not installed.
bool InstallQtRussianTranslation();
