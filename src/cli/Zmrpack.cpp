/*
 * Runs the parsed command, and turns any exception into one report on standard error and the exit
 * status that the Failure gives.
 */
#include "cli/Zmrpack.h"

#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "platform/core/Exceptions.h"

namespace {

ExitStatus report(const Failure &failure)
{
    QString text = QStringLiteral("zmrpack: %1\n").arg(MessageLines(failure.text()));
    // The usage follows the message after a blank line.
    if (!failure.usage().isEmpty())
        text += QLatin1String("\n") + failure.usage();
    WriteError(text);
    return failure.status();
}

} // namespace

int RunZmrpack(const QList<QByteArray> &arguments)
{
    try {
        const ZmrpackCommand command = ParseCommandLine(arguments);
        command();
        return ExitDone;
    } catch (...) {
        return report(Failure::current());
    }
}
