/*
 * Builds each exception's user message from a fixed English text, with the file name or text put
 * in, and keeps a UTF-8 copy of it for what().
 */
#include "platform/core/Exceptions.h"

#include <utility>

Exception::Exception(QString message)
    : FMessage(std::move(message)), FUtf8Message(FMessage.toStdString())
{}

EStreamError::EStreamError(QString message, QString fileName, QString reason)
    : Exception(std::move(message)), FFileName(std::move(fileName)), FReason(std::move(reason))
{}

EFCreateError::EFCreateError(const QString &fileName, const QString &reason)
    : EStreamError(QStringLiteral("Cannot create file %1").arg(fileName), fileName, reason)
{}

EFOpenError::EFOpenError(const QString &fileName, const QString &reason)
    : EStreamError(QStringLiteral("Cannot open file %1").arg(fileName), fileName, reason)
{}

EReadError::EReadError() : EReadError(QString()) {}

EReadError::EReadError(const QString &fileName, const QString &reason)
    : EStreamError(QStringLiteral("Stream read error"), fileName, reason)
{}

EWriteError::EWriteError() : EWriteError(QString()) {}

EWriteError::EWriteError(const QString &fileName, const QString &reason)
    : EStreamError(QStringLiteral("Stream write error"), fileName, reason)
{}

EConvertError::EConvertError(const QString &text)
    : Exception(QStringLiteral("'%1' is not a valid integer value").arg(text))
{}

QString MessageLines(const QString &message)
{
    QString text = message;
    // "\r\n" is replaced first: otherwise its "\r" would become a line feed of its own, and
    // "a\r\nb" would give "a\n\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString SystemErrorText(int errorNumber)
{
    return qt_error_string(errorNumber);
}
