#include "Console.h"

#include "Exceptions.h"
#include "Hex.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

[[noreturn]] void failOutput(int error)
{
    throw Exception(QStringLiteral("cannot write to standard output: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

void writeOutBytes(QByteArrayView bytes)
{
    errno = 0;
    const std::size_t written = std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), stdout);
    if (written != std::size_t(bytes.size()) || std::fflush(stdout) != 0 || std::ferror(stdout))
        failOutput(errno != 0 ? errno : EIO);
}

void writeOut(const QString &text)
{
    writeOutBytes(text.toUtf8());
}

void writeError(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString messageForConsole(const QString &message)
{
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString escapeControls(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code < 0x20 || code == 0x7F)
            escaped += QLatin1String("\\x") + hexDigits(code, 2);
        else
            escaped += character;
    }
    return escaped;
}
