/*
 * Builds the Failure, an exception that carries an exit status, a message and contexts, outermost
 * first. Every change to the message's text calls update, so what() returns a std::string that the
 * object owns. current() rethrows the exception being handled and turns the library exceptions it
 * knows into failed() Failures. inFile() adds a file as a context only once, and naming() only
 * records a file, which stops later inFile() calls from adding one.
 */
#include "cli/Failure.h"

#include "platform/core/Exceptions.h"

#include <new>

Failure::Failure(ExitStatus status, QString message) : FStatus(status), FMessage(std::move(message))
{
    // Done here as well, so what() holds the text from construction on.
    update();
}

Failure Failure::current()
{
    try {
        // Exceptions of other types go on up from here.
        throw;
    } catch (const Failure &failure) {
        return failure;
    } catch (const EStreamError &error) {
        QString message = error.Message();
        // "Stream write error" with reason "No space left on device" gives "Stream write error: No
        // space left on device".
        if (!error.Reason().isEmpty())
            message += QLatin1String(": ") + error.Reason();
        Failure failure = Failure::failed(message);
        // "Cannot create file %s" and "Cannot open file %s" name their file already.
        if (dynamic_cast<const EFCreateError *>(&error)
            || dynamic_cast<const EFOpenError *>(&error))
            failure.naming(error.FileName());
        else if (!error.FileName().isEmpty())
            failure.inFile(error.FileName());
        return failure;
    } catch (const Exception &error) {
        return Failure::failed(error.Message());
    } catch (const std::bad_alloc &) {
        return Failure::failed(QStringLiteral("out of memory"));
    }
}

Failure &Failure::within(const QString &context)
{
    // Prepended, so contexts added by outer callers come first in text().
    FContexts.prepend(context);
    update();
    return *this;
}

Failure &Failure::inFile(const QString &fileName)
{
    // An empty name is ignored, and only the first file is kept.
    if (FFile.isEmpty() && !fileName.isEmpty()) {
        FFile = fileName;
        within(fileName);
    }
    return *this;
}

Failure &Failure::naming(const QString &fileName)
{
    FFile = fileName;
    return *this;
}

Failure &Failure::withUsage(const QString &usage)
{
    FUsage = usage;
    return *this;
}

QString Failure::text() const
{
    QString text;
    // Contexts "m.json" and "pictures[3].patch" with message "x" give "m.json: pictures[3].patch:
    // x".
    for (const QString &context : FContexts)
        text += context + QLatin1String(": ");
    return text + FMessage;
}

void Failure::update()
{
    FWhat = text().toStdString();
}
