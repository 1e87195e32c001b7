// The program's own start-up, as main runs it (application object, start-up look, main
// window and hidden About box), up to the main window's first painting.

#include "ui/StartUp.h"

#include "FirstPaint.h"
#include "platform/app/Application.h"
#include "platform/startup/StartUpLook.h"
#include "ui/ZMRcreator_M.h"

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    SetUpStartUpLook();
    CreateForms();
    FirstPaint firstPaint(FMain);
    const int result = application.exec();
    DestroyForms();
    return result;
}
