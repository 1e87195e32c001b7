#include "platform/app/Dialogs.h"

#include "platform/core/Exceptions.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

std::unique_ptr<Dialogs> &installedDialogs()
{
    static std::unique_ptr<Dialogs> dialogs = std::make_unique<QtDialogs>();
    return dialogs;
}

QMessageBox::Icon messageBoxIcon(unsigned flags)
{
    switch (flags & 0xF0) {
    case MessageBox::MB_ICONERROR:
        return QMessageBox::Critical;
    case MessageBox::MB_ICONQUESTION:
        return QMessageBox::Question;
    case MessageBox::MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int windowsResult(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return MessageBox::IDYES;
    case QMessageBox::No:
        return MessageBox::IDNO;
    case QMessageBox::Cancel:
        return MessageBox::IDCANCEL;
    default:
        return MessageBox::IDOK;
    }
}

// "Description|pattern|Description|pattern" as Qt name filters "Description (pattern)".
QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        const bool showsPatterns = parts[i].endsWith(QLatin1Char('(') + patterns
                                                     + QLatin1Char(')'));
        filters << (showsPatterns ? parts[i]
                                  : parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

// Makes the owner's window the active one again once a dialog over it has closed. Closed
// while its name completion popup was open, Qt's file dialog can leave the owner with the
// window system's keyboard focus but not Qt's: keys arrive, focus events and the focus mark do
// not, so that a screen reader no longer follows the focus.
void reactivateOwner(QWidget *owner)
{
    if (!owner)
        return;
    QWidget *window = owner->window();
    if (!window->isVisible())
        return;
    window->activateWindow();
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    // activateWindow only asks the window system, which may see no change to report when its
    // focus is already there; Qt 6.4 is told directly which window is active.
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
#endif
}

QString bareExtension(QString extension)
{
    if (extension.startsWith(QStringLiteral("*.")))
        extension.remove(0, 2);
    return extension;
}

} // namespace

Dialogs &Dialogs::current()
{
    return *installedDialogs();
}

std::unique_ptr<Dialogs> Dialogs::install(std::unique_ptr<Dialogs> dialogs)
{
    std::swap(installedDialogs(), dialogs);
    return dialogs;
}

int QtDialogs::messageBox(QWidget *owner, const QString &text, const QString &caption,
                          unsigned flags)
{
    QMessageBox box(messageBoxIcon(flags), caption, MessageLines(text), QMessageBox::NoButton,
                    owner);
    if ((flags & 0x0F) == MessageBox::MB_YESNOCANCEL) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.exec();
    return windowsResult(box.standardButton(box.clickedButton()));
}

QStringList QtDialogs::chooseFiles(QWidget *owner, const FileDialogSettings &settings)
{
    QFileDialog dialog(owner, settings.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(nameFilters(settings.filter));
    dialog.setDefaultSuffix(bareExtension(settings.defaultExtension));
    switch (settings.mode) {
    case FileDialogSettings::Mode::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogSettings::Mode::OpenMany:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogSettings::Mode::Save:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        break;
    }
    if (!settings.lastFileName.isEmpty())
        dialog.selectFile(settings.lastFileName);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    reactivateOwner(owner);
    return accepted ? dialog.selectedFiles() : QStringList();
}
