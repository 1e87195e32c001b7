#pragma once

#include <QString>

#include <exception>
#include <string>

// The program's exceptions. Every failure is one of these; the message is what the user
// reads, so it is kept exactly as the class library of the original platform words it.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);

    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8Message.c_str(); }

private:
    QString FMessage;
    std::string FUtf8Message;
};

// A file that cannot be created or replaced: "Cannot create file %s".
class EFCreateError : public Exception
{
public:
    explicit EFCreateError(const QString &fileName);
};

// A file that cannot be opened for reading: "Cannot open file %s".
class EFOpenError : public Exception
{
public:
    explicit EFOpenError(const QString &fileName);
};

// A stream that delivers fewer bytes than asked for: "Stream read error".
class EReadError : public Exception
{
public:
    EReadError();
};

// A stream that does not take all the bytes given to it: "Stream write error".
class EWriteError : public Exception
{
public:
    EWriteError();
};

// Text that is not an integer: "'%s' is not a valid integer value".
class EConvertError : public Exception
{
public:
    explicit EConvertError(const QString &text);
};
