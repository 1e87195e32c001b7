// Program start-up of Korvel® ZMR Creator: the application object, its look, the main window,
// the About box and the message loop. The program reads no arguments.

#include "platform/app/Application.h"
#include "platform/startup/StartUpLook.h"
#include "ui/StartUp.h"

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    SetUpStartUpLook();
    CreateForms();
    const int result = application.exec();
    DestroyForms();
    return result;
}
