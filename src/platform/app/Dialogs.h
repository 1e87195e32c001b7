#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// Message box buttons, icons and results, with the values of the Windows message box.
namespace MessageBox {
enum Flags : unsigned {
    MB_OK = 0x00,
    MB_YESNOCANCEL = 0x03,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONINFORMATION = 0x40,
};
enum Result : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
} // namespace MessageBox

// What a standard file command asks of its dialog.
struct FileDialogSettings
{
    enum class Mode { Open, OpenMany, Save };
    Mode mode = Mode::Open;
    QString title;
    QString filter;           // "Description|pattern", as the command table stores it
    QString defaultExtension; // appended to a typed name without one ("zmr"); may be empty
    QString lastFileName;     // the dialog's own memory of the last chosen name
};

// Every modal dialog and message box the program shows goes through the current Dialogs
// service, so that tests can install a scripted one.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // Shows a modal message box; returns one of MessageBox::Result.
    virtual int messageBox(QWidget *owner, const QString &text, const QString &caption,
                           unsigned flags) = 0;
    // Shows a modal file dialog; returns the chosen full names (empty when cancelled).
    virtual QStringList chooseFiles(QWidget *owner, const FileDialogSettings &settings) = 0;

    static Dialogs &current();
    // Replaces the current service; the previous one is returned to the caller.
    static std::unique_ptr<Dialogs> install(std::unique_ptr<Dialogs> dialogs);
};

// The Qt dialogs and message boxes the program uses when nothing else is installed.
class QtDialogs : public Dialogs
{
public:
    int messageBox(QWidget *owner, const QString &text, const QString &caption,
                   unsigned flags) override;
    QStringList chooseFiles(QWidget *owner, const FileDialogSettings &settings) override;
};
