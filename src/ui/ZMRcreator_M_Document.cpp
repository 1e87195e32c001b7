// The document state of the main window, its commands (New, Open, Save, Save As, Add
// picture, Exit, Help contents, About) and the first activation's run of New.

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
    // The panel shows the new package's values, also when no row was selected, so that the
    // old package's values are not stored into the new one when their controls are left.
    enterPackageMode();
}

void TFMain::AAboutExecute(QObject * /*Sender*/)
{
    FAbout->exec();
}

void TFMain::connectDocumentCommands()
{
    connect(ASave, &QAction::triggered, this, [this] { ASaveExecute(ASave); });
    connect(AHelpContents, &QAction::triggered, this,
            [this] { AHelpContentsExecute(AHelpContents); });
    connectFileCommand(AFileOpen, AFileOpenDialog, &TFMain::AFileOpenAccept);
    connectFileCommand(AFileSaveAs, AFileSaveAsDialog, &TFMain::AFileSaveAsAccept);
    connectFileCommand(AAddFile, AAddFileDialog, &TFMain::AAddFileAccept);
}

void TFMain::connectFileCommand(QAction *command, FileDialogSettings &dialog, AcceptHandler accept)
{
    connect(command, &QAction::triggered, this, [this, command, &dialog, accept] {
        const QStringList files = Dialogs::current().chooseFiles(this, dialog);
        if (files.isEmpty())
            return;
        dialog.lastFileName = files.first();
        FChosenFiles = files;
        (this->*accept)(command);
    });
}

void TFMain::AFileOpenAccept(QObject * /*Sender*/)
{
    GraphicPack->LoadFromFile(FChosenFiles.first());
}

void TFMain::ASaveExecute(QObject * /*Sender*/)
{
    // A package that has never been saved still carries the new-package name.
    if (PackFileName == LoadStr(SNewPackageName))
        AFileSaveAs->trigger();
    else
        GraphicPack->SaveToFile(PackFileName);
    // Also after a cancelled Save As; a failed save leaves the flag as it was.
    PackModified = false;
}

void TFMain::AFileSaveAsAccept(QObject * /*Sender*/)
{
    // Taken before the write, so that the next Save goes to this name even when this one fails.
    PackFileName = FChosenFiles.first();
    GraphicPack->SaveToFile(PackFileName);
    UpdateCaption();
}

void TFMain::AAddFileAccept(QObject * /*Sender*/)
{
    // A file that cannot be imported ends the loop: the files before it stay in the package,
    // and the list keeps its rows until the next rebuild.
    const QStringList files = FChosenFiles;
    for (const QString &file : files)
        GraphicPack->AddFromFile(file);
    RefreshItemList();
}

void TFMain::AHelpContentsExecute(QObject * /*Sender*/)
{
    Dialogs::current().messageBox(
        this,
        QStringLiteral("Файл справки отсутствует!") + QLatin1Char('\r')
            + QStringLiteral("Навряд ли я захочу его делать, так что, если очень нужен, делайте его сами ;-)"),
        QStringLiteral("Справка повесилась :-))"),
        MessageBox::MB_ICONINFORMATION | MessageBox::MB_OK);
}
