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

// A failure of a file or a stream. Besides the message, which stays the class library's own
// text, it may tell the file concerned and the system's reason in the system's own words
// ("No space left on device"), for a caller that shows them apart. Both are empty when not
// known.
class EStreamError : public Exception
{
public:
    const QString &FileName() const noexcept { return FFileName; }
    const QString &Reason() const noexcept { return FReason; }

protected:
    EStreamError(QString message, QString fileName, QString reason);

private:
    QString FFileName;
    QString FReason;
};

// A file that cannot be created or replaced: "Cannot create file %s".
class EFCreateError : public EStreamError
{
public:
    explicit EFCreateError(const QString &fileName, const QString &reason = QString());
};

// A file that cannot be opened for reading: "Cannot open file %s".
class EFOpenError : public EStreamError
{
public:
    explicit EFOpenError(const QString &fileName, const QString &reason = QString());
};

// A stream that delivers fewer bytes than asked for: "Stream read error".
class EReadError : public EStreamError
{
public:
    EReadError();
    explicit EReadError(const QString &fileName, const QString &reason = QString());
};

// A stream that does not take all the bytes given to it: "Stream write error".
class EWriteError : public EStreamError
{
public:
    EWriteError();
    explicit EWriteError(const QString &fileName, const QString &reason = QString());
};

// Text that is not an integer: "'%s' is not a valid integer value".
class EConvertError : public Exception
{
public:
    explicit EConvertError(const QString &text);
};

// The system's words for an error number (errno), as Qt words them in its own file errors.
QString SystemErrorText(int errorNumber);

// A message's lines are separated by carriage returns (the package error's prefix from its
// text, a file's name from what failed). The message with a line feed for each "\r" and each
// "\r\n", as a message box or a terminal shows it: a bare carriage return would make a
// terminal write the next line over the one before.
QString MessageLines(const QString &message);
