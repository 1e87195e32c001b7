#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include <type_traits>
#include <utility>

// The application object. It holds the application title (the text the default exception
// handler puts on its message boxes). Qt does not let exceptions pass through its own code, so
// every handler the program wires to a signal or an event filter runs inside the guard
// (Guarded, RunGuarded): an exception that leaves it is shown by the default exception handler,
// the handler stops where it was and the program goes on. The application's own guard around
// each event is the last resort should a handler be wired without one.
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

// `handler` wrapped in the exception guard, for wiring it where Qt calls it: to a signal, or as
// an event filter. A handler that returns whether it consumed an event (a filter) returns true
// when it raised: the event whose handling failed goes no further.
template <typename Handler>
auto Guarded(Handler handler);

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

template <typename Handler>
auto Guarded(Handler handler)
{
    return [handler = std::move(handler)](auto &&...arguments)
               -> decltype(handler(std::forward<decltype(arguments)>(arguments)...)) {
        using Result = decltype(handler(std::forward<decltype(arguments)>(arguments)...));
        static_assert(std::is_void_v<Result> || std::is_same_v<Result, bool>);
        try {
            return handler(std::forward<decltype(arguments)>(arguments)...);
        } catch (...) {
            ShowCurrentException();
            if constexpr (std::is_same_v<Result, bool>)
                return true;
        }
    };
}
