#include "platform/app/Application.h"

#include "platform/app/Dialogs.h"
#include "platform/core/Exceptions.h"
#include "platform/startup/StartUpWarmUp.h"

#include <QDir>

#include <new>

namespace {

// Starts reading the font configuration before the application object connects to the window
// system; returns `argc` for the base class.
int &startingWarmUp(int &argc)
{
    StartUpWarmUp::BeforeApplication();
    return argc;
}

} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(startingWarmUp(argc), argv)
{
    // Nothing has asked for a font yet; from here on anything may.
    StartUpWarmUp::Wait();
}

TApplication::~TApplication() = default;

TApplication *TApplication::instance()
{
    return qobject_cast<TApplication *>(QCoreApplication::instance());
}

void TApplication::SetTitle(const QString &title)
{
    if (title == FTitle)
        return;
    FTitle = title;
    emit titleChanged(FTitle);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

QString ExceptionBoxText(const QString &message, const QStringList &details)
{
    QString text = MessageLines(message);
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    for (const QString &detail : details)
        text += QLatin1Char('\n') + detail;
    return text;
}

void ShowException(const QString &message, const QStringList &details)
{
    const TApplication *application = TApplication::instance();
    const QString title = application ? application->Title() : QString();
    Dialogs::current().messageBox(QApplication::activeWindow(), ExceptionBoxText(message, details),
                                  title, MessageBox::MB_OK | MessageBox::MB_ICONERROR);
}

namespace {

// What a user needs to act on a failed file: which file (unless the message names it
// already) and what the system said.
QStringList streamErrorDetails(const EStreamError &error)
{
    QStringList details;
    const QString path = QDir::toNativeSeparators(error.FileName());
    if (!path.isEmpty() && !error.Message().contains(path))
        details << path;
    if (!error.Reason().isEmpty())
        details << error.Reason();
    return details;
}

} // namespace

void ShowCurrentException()
{
    try {
        throw;
    } catch (const EStreamError &error) {
        ShowException(error.Message(), streamErrorDetails(error));
    } catch (const Exception &error) {
        ShowException(error.Message());
    } catch (const std::bad_alloc &) {
        ShowException(QStringLiteral("Out of memory"));
    } catch (const std::exception &error) {
        ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown exception"));
    }
}
