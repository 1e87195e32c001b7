#include "ui/StartUp.h"

#include "platform/app/Application.h"
#include "ui/ZMRCreatorAbout.h"
#include "ui/ZMRcreator_M.h"

void CreateForms()
{
    TApplication::instance()->SetTitle(QStringLiteral(" "));
    FMain = new TFMain;
    FAbout = FMain->aboutBox();
    FMain->show();
    // The first activation runs New; ask for it also where no window manager hands it out.
    FMain->activateWindow();
}

void DestroyForms()
{
    delete FMain;
    FAbout = nullptr;
}
