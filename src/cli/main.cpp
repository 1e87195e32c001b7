// zmrpack: builds, lists and extracts picture packages from the command line.

#include "cli/Console.h"
#include "cli/Zmrpack.h"

#include <QCoreApplication>

#include <csignal>

namespace {

// zmrpack reports every failure itself, once, in its own words. Qt's warnings would repeat a
// failure in Qt's words ("QFile::at: Cannot set file position 0") or tell of one that does
// not matter, such as a failed seek in the bookkeeping of a save file about to be renamed.
void dropQtWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        WriteError(QStringLiteral("zmrpack: %1\n").arg(message));
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef SIGPIPE
    // Writing to a closed pipe then fails with an error that zmrpack reports, instead of
    // ending the program silently.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    qInstallMessageHandler(dropQtWarnings);
    QCoreApplication application(argc, argv);
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return RunZmrpack(arguments);
}
