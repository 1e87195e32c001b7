// The main window's command handlers (New, Open, Save, Save As, Add picture, Help contents,
// About), each a short call into the document; the unsaved-changes question before the
// package is replaced or the window closed; the first activation's run of New; drops.

#include "ui/ZMRcreator_M.h"

#include "platform/app/Application.h"
#include "platform/app/DelayedProgress.h"
#include "platform/core/StringTable.h"
#include "ui/PropertiesPanel.h"
#include "ui/WindowStrings.h"
#include "ui/ZMRCreatorAbout.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLocale>

namespace {

const QString CancelText = QStringLiteral("Отмена");

} // namespace

void TFMain::showCaption(const QString &caption)
{
    setWindowTitle(caption);
    if (TApplication *application = TApplication::instance())
        application->SetTitle(caption);
}

void TFMain::FormActivate(QObject * /*Sender*/)
{
    ANew->trigger();
}

void TFMain::ANewExecute(QObject * /*Sender*/)
{
    if (!maybeSave())
        return;
    FDocument->NewPackage();
    // The panel shows the new package's values, also when no row was selected, so that the
    // old package's values are not stored into the new one when their controls are left.
    GrpBoxProps->showPackage();
}

bool TFMain::maybeSave()
{
    if (!FDocument->package())
        return true;
    GrpBoxProps->storePendingEdit();
    if (!FDocument->modified())
        return true;
    const int answer =
        Dialogs::current().messageBox(this, LoadStr(SSaveChangesQuestion), LoadStr(SProductName),
                                      MessageBox::MB_YESNOCANCEL | MessageBox::MB_ICONQUESTION);
    if (answer == MessageBox::IDCANCEL)
        return false;
    if (answer != MessageBox::IDYES)
        return true;
    // A failing save shows its error and, like a cancelled Save As, leaves the flag set: the
    // package stays.
    ASave->trigger();
    return !FDocument->modified();
}

void TFMain::closeEvent(QCloseEvent *event)
{
    // Kept open unless the package may go; a store that raises leaves the event ignored too.
    event->ignore();
    RunGuarded([this, event] {
        if (maybeSave())
            event->accept();
    });
}

void TFMain::AAboutExecute(QObject * /*Sender*/)
{
    FAboutBox->exec();
}

void TFMain::connectFileCommand(QAction *command, FileDialogSettings &dialog, AcceptHandler accept,
                                PendingEdit pendingEdit)
{
    connect(command, &QAction::triggered, this,
            Guarded([this, command, &dialog, accept, pendingEdit] {
                if (pendingEdit == PendingEdit::StoredFirst)
                    GrpBoxProps->storePendingEdit();
                const QStringList files = Dialogs::current().chooseFiles(this, dialog);
                if (files.isEmpty())
                    return;
                dialog.lastFileName = files.first();
                (this->*accept)(command, files);
            }));
}

void TFMain::AFileOpenAccept(QObject * /*Sender*/, const QStringList &Files)
{
    FDocument->open(Files.first());
}

void TFMain::ASaveExecute(QObject * /*Sender*/)
{
    GrpBoxProps->storePendingEdit();
    // A package that has never been saved still carries the new-package name; Save As
    // clears the flag once it has written the file.
    if (FDocument->neverSaved()) {
        AFileSaveAs->trigger();
        return;
    }
    withSaveProgress([this](const SaveProgress &progress) { return FDocument->save(progress); });
}

void TFMain::AFileSaveAsAccept(QObject * /*Sender*/, const QStringList &Files)
{
    const QString &fileName = Files.first();
    withSaveProgress([this, &fileName](const SaveProgress &progress) {
        return FDocument->saveAs(fileName, progress);
    });
}

bool TFMain::withSaveProgress(const std::function<bool(const SaveProgress &)> &save)
{
    DelayedProgress progress(this, QStringLiteral("Сохранение пакета..."), CancelText);
    // Qt's own size formatting has no Russian units: megabytes, written out here.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const auto megabytes = [&russian](qint64 bytes) {
        return russian.toString(double(bytes) / (1 << 20), 'f', 1);
    };
    return save([&](qint64 written, qint64 total) {
        return progress.step(
            written, total,
            QStringLiteral("%1 из %2 МБ").arg(megabytes(written), megabytes(total)));
    });
}

void TFMain::AAddFileAccept(QObject * /*Sender*/, const QStringList &Files)
{
    addPictureFiles(Files);
}

void TFMain::addPictureFiles(const QStringList &files)
{
    DelayedProgress progress(this, QStringLiteral("Добавление картинок..."), CancelText);
    // Cancel stops before the next file; the files taken so far stay.
    FDocument->addFiles(files, [&progress](qsizetype done, qsizetype total, const QString &file) {
        return progress.step(done, total, QDir::toNativeSeparators(file));
    });
}

void TFMain::addDroppedFiles(const QStringList &files)
{
    GrpBoxProps->storePendingEdit();
    addPictureFiles(files);
}

void TFMain::AHelpContentsExecute(QObject * /*Sender*/)
{
    Dialogs::current().messageBox(
        this,
        QStringLiteral("Файл справки отсутствует!") + QLatin1Char('\r')
            + QStringLiteral(
                "Навряд ли я захочу его делать, так что, если очень нужен, делайте его сами ;-)"),
        QStringLiteral("Справка повесилась :-))"),
        MessageBox::MB_ICONINFORMATION | MessageBox::MB_OK);
}
