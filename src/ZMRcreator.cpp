// Program start-up of Korvel® ZMR Creator: the application object, the main window, the
// About box and the message loop. The program reads no arguments.

#include "Application.h"
#include "Fonts.h"
#include "QtTranslation.h"
#include "ZMRCreatorAbout.h"
#include "ZMRcreator_M.h"

#include <QStyleFactory>

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    // Qt's own texts (standard buttons, file dialogs) in Russian, like the rest of the program.
    InstallQtRussianTranslation();
    InstallFontSubstitutes();
    // The classic Windows look the window is laid out for: 3D bevels, group box captions set
    // into their frames. Qt draws it on every platform.
    application.setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // Shown until the first UpdateCaption.
    application.SetTitle(QStringLiteral(" "));

    FMain = new TFMain;
    FAbout = new TFAbout(FMain);

    FMain->show();
    // The first activation runs New; ask for it also where no window manager hands it out.
    FMain->activateWindow();
    const int result = application.exec();

    delete FMain;  // releases the package; the About box goes with its owner
    FAbout = nullptr;
    return result;
}
