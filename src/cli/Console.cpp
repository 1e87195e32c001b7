#include "cli/Console.h"

#include "cli/Failure.h"
#include "package/FieldText.h"
#include "platform/core/Exceptions.h"
#include "platform/io/SystemIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// Every byte or control that zmrpack cannot print as it stands is written so.
QString escapedByte(quint8 code)
{
    // Two upper-case digits, so code 0x1B gives \x1B.
    return QLatin1String("\\x") + HexDigits(code, 2);
}

[[noreturn]] void failOutput(int error)
{
    throw Failure::failed(
        QStringLiteral("cannot write to standard output: %1").arg(SystemErrorText(error)));
}

// Writes all the bytes to a standard stream, the system call made again when a signal
// interrupts it and continued after a short write; returns 0 or the error number.
int writeStandard(FILE *stream, QByteArrayView bytes)
{
#ifdef Q_OS_UNIX
    // Writes straight to the descriptor, so nothing is left in the stdio buffer; errno holds the
    // cause only when WriteFully reports failure.
    return WriteFully(fileno(stream), bytes.data(), bytes.size()) ? 0 : errno;
#else
    // Cleared so an errno left by an earlier call is not reported; when the calls fail without
    // setting it, EIO is returned.
    errno = 0;
    const std::size_t written = std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), stream);
    if (written != std::size_t(bytes.size()) || std::fflush(stream) != 0 || std::ferror(stream))
        return errno != 0 ? errno : EIO;
    return 0;
#endif
}

} // namespace

void WriteOutBytes(QByteArrayView bytes)
{
    if (const int error = writeStandard(stdout, bytes); error != 0)
        failOutput(error);
}

void WriteOut(const QString &text)
{
    WriteOutBytes(text.toUtf8());
}

void WriteError(const QString &text)
{
    (void)writeStandard(stderr, text.toUtf8());
}

QString EscapeControls(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        // A tab (U+0009) becomes \x09, while U+00A0 and every code above U+009F pass unchanged.
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            escaped += escapedByte(quint8(code));
        else
            escaped += character;
    }
    return escaped;
}

QString EscapeBytes(const QByteArray &bytes)
{
    QString text;
    for (const char byte : bytes) {
        const auto code = quint8(byte);
        // 0x41 stays "A"; 0x7F, 0xFF and 0x0A become \x7F, \xFF and \x0A.
        if (code >= 0x20 && code < 0x7F)
            text += QLatin1Char(byte);
        else
            text += escapedByte(code);
    }
    return text;
}

qsizetype LoneSurrogateAt(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        // A valid pair is stepped over as one unit; a lone low surrogate, or a high one that is
        // last or not followed by a low one, is reported.
        if (character.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (character.isSurrogate())
            return i;
    }
    return -1;
}

QString QuotedForMessage(const QString &text)
{
    qsizetype shown = std::min(text.size(), QuotedLength);
    // A pair is shown whole or not at all.
    if (shown < text.size() && shown > 0 && text.at(shown - 1).isHighSurrogate()
        && text.at(shown).isLowSurrogate())
        --shown;
    QString prefix = text.left(shown);
    // Each replacement is ASCII, so every rescan finds the next lone surrogate and the loop ends
    // when none is left.
    for (qsizetype at = LoneSurrogateAt(prefix); at >= 0; at = LoneSurrogateAt(prefix)) {
        prefix.replace(at, 1, QLatin1String("\\u") + HexDigits(prefix.at(at).unicode(), 4));
    }
    return QLatin1Char('"') + EscapeControls(prefix)
           + (shown < text.size() ? QStringLiteral("…\"") : QStringLiteral("\""));
}
