#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

// The application object. It holds the application title (the text the default exception
// handler puts on its message boxes) and runs every event handler inside one guard: an
// exception that leaves a handler is shown by the default exception handler, the handler
// stops where it was and the program goes on. No exception crosses Qt's event loop.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    static TApplication *instance();

    QString Title() const { return FTitle; }
    void SetTitle(const QString &title);

    bool notify(QObject *receiver, QEvent *event) override;

signals:
    void titleChanged(const QString &title);

private:
    QString FTitle;
};

// Runs `handler` inside the exception guard; for code that runs outside event delivery.
template <typename Handler>
void RunGuarded(Handler &&handler);

// The default exception handler: an error box with one OK button, titled with the
// application title, showing `message` as ExceptionBoxText makes it.
void ShowException(const QString &message, const QStringList &details = {});
// Reports the exception that is being handled (call from a catch block). A file or stream
// error shows its file and the system's reason below its message.
void ShowCurrentException();

// The text the default exception handler shows: carriage returns become line breaks, and a
// full stop is appended when the last character's code is above that of the full stop. Each
// detail follows on a line of its own.
QString ExceptionBoxText(const QString &message, const QStringList &details = {});

template <typename Handler>
void RunGuarded(Handler &&handler)
{
    try {
        handler();
    } catch (...) {
        ShowCurrentException();
    }
}
