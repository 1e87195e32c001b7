// The program's own start-up, as main runs it (application object, start-up look, main
// window and hidden About box), up to the main window's first painting. Usage:
//   startup_program                  to the first drawn main window
//   startup_program menu-click N     then the first opening of drop-down N (0 File, 1 Actions,
//   startup_program menu-key N       2 Help) by a click on its title or by Alt and its letter
//   startup_program about            then the About command, to the drawn About box
//   startup_program add              then the Add picture command, to the drawn file dialog

#include "ui/StartUp.h"

#include "FirstPaint.h"
#include "Steps.h"
#include "platform/app/Application.h"
#include "platform/startup/StartUpLook.h"
#include "ui/ZMRCreatorAbout.h"
#include "ui/ZMRcreator_M.h"

#include <QFileDialog>

#include <cstring>

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    SetUpStartUpLook();
    CreateForms();
    FirstPaint firstPaint(FMain);
    if (argc == 2 && std::strcmp(argv[1], "about") == 0) {
        firstPaint.thenMeasure([] { FMain->AAbout->trigger(); },
                               [](const QWidget *widget) { return widget == FAbout; });
    } else if (argc == 2 && std::strcmp(argv[1], "add") == 0) {
        firstPaint.thenMeasure(
            [] { FMain->AAddFile->trigger(); },
            [](const QWidget *widget) { return qobject_cast<const QFileDialog *>(widget); });
    } else if (argc > 1
               && !Steps::measureMenu(firstPaint, FMain, FMain->MainMenuMainForm, argc, argv, 1)) {
        std::fprintf(stderr, "usage: startup_program [menu-click N | menu-key N | about | add]\n");
        return 2;
    }
    const int result = application.exec();
    DestroyForms();
    return result;
}
