#include "Zmrpack.h"

#include "BuildCommand.h"
#include "CommandLine.h"
#include "Console.h"
#include "ListCommand.h"

#include <new>

namespace {

void reportError(const QString &message)
{
    writeError(QStringLiteral("zmrpack: %1\n").arg(messageForConsole(message)));
}

template <class... Handlers>
struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};

void run(const Request &request)
{
    std::visit(Overloaded{
                   [](const BuildRequest &build) { runBuild(build); },
                   [](const ListRequest &list) { runList(list.package); },
                   [](const InfoRequest &info) { writeOut(info.text); },
               },
               request);
}

} // namespace

int runZmrpack(const QStringList &arguments)
{
    try {
        run(parseCommandLine(arguments));
        return ExitDone;
    } catch (const UsageError &error) {
        reportError(error.Message());
        writeError(QLatin1String("\n") + error.Usage());
        return ExitWrongCommand;
    } catch (const Exception &error) {
        reportError(error.Message());
    } catch (const std::bad_alloc &) {
        reportError(QStringLiteral("out of memory"));
    }
    return ExitFailed;
}
