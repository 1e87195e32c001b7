/*
 * Raises the package error, its message prefixed from the string table.
 */
#include "package/PackageError.h"

#include "package/PackageStrings.h"
#include "platform/core/StringTable.h"

[[noreturn]] void RaiseGraphPackError(const QString &text)
{
    throw EGraphPackException(LoadStr(SGraphPackErrorPrefix) + QLatin1Char('\r') + text);
}
