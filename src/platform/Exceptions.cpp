/*
 * Fills each exception's fixed message with its file name or text, and keeps a UTF-8 copy that
 * what() returns.
 */
#include "Exceptions.h"

#include <utility>

// FMessage is declared first, so it holds the moved message before the UTF-8 copy reads it.
Exception::Exception(QString message)
    : FMessage(std::move(message)), FUtf8Message(FMessage.toStdString())
{
}

EFCreateError::EFCreateError(const QString &fileName)
    : Exception(QStringLiteral("Cannot create file %1").arg(fileName))
{
}

EFOpenError::EFOpenError(const QString &fileName)
    : Exception(QStringLiteral("Cannot open file %1").arg(fileName))
{
}

EReadError::EReadError() : Exception(QStringLiteral("Stream read error")) {}

EWriteError::EWriteError() : Exception(QStringLiteral("Stream write error")) {}

EConvertError::EConvertError(const QString &text)
    : Exception(QStringLiteral("'%1' is not a valid integer value").arg(text))
{
}
