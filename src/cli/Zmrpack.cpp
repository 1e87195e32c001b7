#include "cli/Zmrpack.h"

#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/WrongInput.h"

#include <QFile>

#include <new>

namespace {

void reportError(const QString &message)
{
    WriteError(QStringLiteral("zmrpack: %1\n").arg(MessageLines(message)));
}

// The arguments as text; one that would not come back to the same bytes as a file name is
// refused, since a file of another name would be used in its place.
QStringList decodeArguments(const QList<QByteArray> &arguments)
{
    QStringList decoded;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString text = QFile::decodeName(arguments[i]);
        if (QFile::encodeName(text) != arguments[i]) {
            throw UsageError(QStringLiteral("argument %1, \"%2\": the name cannot be "
                                            "represented: it is not valid UTF-8")
                                 .arg(i)
                                 .arg(EscapeBytes(arguments[i])),
                             QString());
        }
        decoded.append(text);
    }
    return decoded;
}

} // namespace

int RunZmrpack(const QList<QByteArray> &arguments)
{
    try {
        const ZmrpackCommand command = ParseCommandLine(decodeArguments(arguments));
        command();
        return ExitDone;
    } catch (const WrongInput &error) {
        reportError(error.Message());
        if (!error.Usage().isEmpty())
            WriteError(QLatin1String("\n") + error.Usage());
        return ExitWrongCommand;
    } catch (const Exception &error) {
        reportError(FailureText(error));
    } catch (const std::bad_alloc &) {
        reportError(QStringLiteral("out of memory"));
    }
    return ExitFailed;
}
