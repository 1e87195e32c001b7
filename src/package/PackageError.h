#pragma once

// The package's own error, raised by the model, its writer and the patch import.

#include "platform/core/Exceptions.h"

#include <QString>

// The message is "TGraphicPack:", a carriage return and the text.
class EGraphPackException : public Exception
{
public:
    using Exception::Exception;
};

[[noreturn]] void RaiseGraphPackError(const QString &text);
