// The program's start-up alone, as main runs it (application object, start-up look, main
// window and hidden About box), up to the main window's first drawn picture. It links what
// the program links and nothing more: startup_program also links Qt Test for the drop-down
// steps it measures after the start-up, and loading that library (about 1 M instructions)
// would be counted in the start-up. Usage:
//   startup_window

#include "ui/StartUp.h"

#include "FirstPaint.h"
#include "platform/app/Application.h"
#include "platform/startup/StartUpLook.h"
#include "ui/ZMRcreator_M.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: startup_window\n");
        return 2;
    }
    TApplication application(argc, argv);
    SetUpStartUpLook();
    CreateForms();
    FirstPaint firstPaint(FMain);
    const int result = application.exec();
    DestroyForms();
    return result;
}
