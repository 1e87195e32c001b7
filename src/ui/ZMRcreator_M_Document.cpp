// The document state of the main window and the commands New, About and the first
// activation's run of New.

#include "ZMRcreator_M.h"

#include "Application.h"
#include "StringTable.h"
#include "ZMRCreatorAbout.h"

#include <QAction>

#include <algorithm>

std::unique_ptr<TGraphicPack> GraphicPack;
QString PackFileName;
bool PackModified = false;

namespace {

// The file-name part of a path: the text after its last "\", ":" or "/" (so that Windows
// and Linux paths alike show their file name), or the whole text when it holds none.
QString fileNamePart(const QString &path)
{
    const qsizetype separator = std::max({path.lastIndexOf(QLatin1Char('\\')),
                                          path.lastIndexOf(QLatin1Char(':')),
                                          path.lastIndexOf(QLatin1Char('/'))});
    return path.mid(separator + 1);
}

} // namespace

void NewPackage()
{
    GraphicPack.reset();
    GraphicPack = std::make_unique<TGraphicPack>();
}

void UpdateCaption()
{
    QString caption = QStringLiteral("%1 - %2").arg(LoadStr(SProductName), fileNamePart(PackFileName));
    if (PackModified)
        caption += QStringLiteral(" *");
    if (FMain)
        FMain->setWindowTitle(caption);
    if (TApplication *application = TApplication::instance())
        application->SetTitle(caption);
}

void TFMain::FormDestroy(QObject * /*Sender*/)
{
    GraphicPack.reset();
}

void TFMain::FormActivate(QObject * /*Sender*/)
{
    ANew->trigger();
}

void TFMain::ANewExecute(QObject * /*Sender*/)
{
    if (PackModified) {
        const int answer = Dialogs::current().messageBox(
            this, LoadStr(SSaveChangesQuestion), LoadStr(SProductName),
            MessageBox::MB_YESNOCANCEL | MessageBox::MB_ICONQUESTION);
        if (answer == MessageBox::IDCANCEL)
            return;
        // A failing save ends New here, with the package kept.
        if (answer == MessageBox::IDYES)
            ASave->trigger();
    }
    NewPackage();
    PackFileName = LoadStr(SNewPackageName);
    PackModified = false;
    UpdateCaption();
    RefreshItemList();
}

void TFMain::AAboutExecute(QObject * /*Sender*/)
{
    FAbout->exec();
}
