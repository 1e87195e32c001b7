// The document state of the main window, its commands (New, Open, Save, Save As, Add
// picture, Exit, Help contents, About) and the first activation's run of New.

#include "ZMRcreator_M.h"

#include "Application.h"
#include "DelayedProgress.h"
#include "RegularFile.h"
#include "StringTable.h"
#include "ZMRCreatorAbout.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

std::unique_ptr<TGraphicPack> GraphicPack;
QString PackFileName;
bool PackModified = false;

namespace {

const QString CancelText = QStringLiteral("Отмена");
const QString UnrepresentableName = QStringLiteral(
    "Имя файла нельзя представить: в нём есть байты не в кодировке UTF-8 (они показаны как \uFFFD)\r%1");

} // namespace

void NewPackage()
{
    GraphicPack.reset();
    GraphicPack = std::make_unique<TGraphicPack>();
}

QString WindowCaption(const QString &packFileName, bool modified)
{
    QString caption = QStringLiteral("%1 - %2").arg(LoadStr(SProductName), QFileInfo(packFileName).fileName());
    if (modified)
        caption += QStringLiteral(" *");
    return caption;
}

void UpdateCaption()
{
    const QString caption = WindowCaption(PackFileName, PackModified);
    if (FMain)
        FMain->setWindowTitle(caption);
    if (TApplication *application = TApplication::instance())
        application->SetTitle(caption);
}

void SetPackModified(bool modified)
{
    if (PackModified == modified)
        return;
    PackModified = modified;
    UpdateCaption();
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
    if (!maybeSave())
        return;
    NewPackage();
    PackFileName = LoadStr(SNewPackageName);
    PackModified = false;
    UpdateCaption();
    RefreshItemList();
    // The panel shows the new package's values, also when no row was selected, so that the
    // old package's values are not stored into the new one when their controls are left.
    enterPackageMode();
}

bool TFMain::maybeSave()
{
    if (!GraphicPack)
        return true;
    storePendingEdit();
    if (!PackModified)
        return true;
    const int answer = Dialogs::current().messageBox(
        this, LoadStr(SSaveChangesQuestion), LoadStr(SProductName),
        MessageBox::MB_YESNOCANCEL | MessageBox::MB_ICONQUESTION);
    if (answer == MessageBox::IDCANCEL)
        return false;
    if (answer != MessageBox::IDYES)
        return true;
    // A failing save raises and so keeps the package; a cancelled Save As leaves the flag set.
    ASave->trigger();
    return !PackModified;
}

void TFMain::closeEvent(QCloseEvent *event)
{
    // Kept open unless the package may go; a save that raises leaves the event ignored too.
    event->ignore();
    if (maybeSave())
        event->accept();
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
    connectFileCommand(AFileOpen, AFileOpenDialog, &TFMain::AFileOpenAccept, PendingEdit::Left);
    connectFileCommand(AFileSaveAs, AFileSaveAsDialog, &TFMain::AFileSaveAsAccept,
                       PendingEdit::StoredFirst);
    connectFileCommand(AAddFile, AAddFileDialog, &TFMain::AAddFileAccept, PendingEdit::StoredFirst);
}

void TFMain::connectFileCommand(QAction *command, FileDialogSettings &dialog, AcceptHandler accept,
                                PendingEdit pendingEdit)
{
    connect(command, &QAction::triggered, this, [this, command, &dialog, accept, pendingEdit] {
        if (pendingEdit == PendingEdit::StoredFirst)
            storePendingEdit();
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
    storePendingEdit();
    // A package that has never been saved still carries the new-package name; Save As
    // clears the flag once it has written the file.
    if (PackFileName == LoadStr(SNewPackageName)) {
        AFileSaveAs->trigger();
        return;
    }
    if (writePackage(PackFileName))
        SetPackModified(false);
}

void TFMain::AFileSaveAsAccept(QObject * /*Sender*/)
{
    // The document takes the new name only once the file is written, so that after a failure
    // the next Save goes where it went before.
    const QString fileName = FChosenFiles.first();
    if (!writePackage(fileName))
        return;
    PackFileName = fileName;
    PackModified = false;
    UpdateCaption();
}

bool TFMain::writePackage(const QString &fileName)
{
    DelayedProgress progress(this, QStringLiteral("Сохранение пакета..."), CancelText);
    // Qt's own size formatting has no Russian units: megabytes, written out here.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const auto megabytes = [&russian](qint64 bytes) {
        return russian.toString(double(bytes) / (1 << 20), 'f', 1);
    };
    return GraphicPack->SaveToFile(fileName, [&](qint64 written, qint64 total) {
        return progress.step(written, total,
                             QStringLiteral("%1 из %2 МБ").arg(megabytes(written), megabytes(total)));
    });
}

void TFMain::AAddFileAccept(QObject * /*Sender*/)
{
    addPictureFiles(FChosenFiles);
}

void TFMain::addPictureFiles(const QStringList &files)
{
    // A file that cannot be imported ends the loop; the files before it stay in the package,
    // and the list shows them all the same.
    const std::uint32_t countBefore = GraphicPack->Header.Count;
    DelayedProgress progress(this, QStringLiteral("Добавление картинок..."), CancelText);
    try {
        // Cancel stops before the next file; the files taken so far stay.
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (!progress.step(i, files.size(), QDir::toNativeSeparators(files[i])))
                break;
            addPictureFile(files[i]);
        }
    } catch (...) {
        showAddedPictures(countBefore);
        throw;
    }
    showAddedPictures(countBefore);
}

void TFMain::addDroppedFiles(const QStringList &files)
{
    storePendingEdit();
    addPictureFiles(files);
}

void TFMain::addPictureFile(const QString &file)
{
    try {
        // Only regular files: a FIFO among the chosen or dropped files would block the window
        // until something wrote to it.
        QFile patch;
        OpenRegularFile(patch, file);
        GraphicPack->AddFromStream(patch);
    } catch (const EFOpenError &) {
        // Qt shows bytes of a name that are not UTF-8 as U+FFFD, and no file has that name.
        if (file.contains(QChar::ReplacementCharacter))
            throw Exception(UnrepresentableName.arg(QDir::toNativeSeparators(file)));
        throw;
    } catch (const Exception &error) {
        // Among many chosen files, the error box tells which one failed.
        throw Exception(QDir::toNativeSeparators(file) + QLatin1Char('\r') + error.Message());
    }
}

void TFMain::showAddedPictures(std::uint32_t countBefore)
{
    if (GraphicPack->Header.Count != countBefore)
        SetPackModified(true);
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
