#include "OptionValues.h"

#include "Hex.h"
#include "PackageLayout.h"

#include <QRegularExpression>
#include <QStringEncoder>

#include <algorithm>

namespace {

std::uint8_t parseVersionPart(const QString &digits, const QString &text)
{
    bool ok = false;
    const unsigned value = digits.toUInt(&ok, 10);
    if (!ok || value > 255) {
        throw BadOptionValue(
            QStringLiteral("version \"%1\": each part must be 0 to 255").arg(text));
    }
    return std::uint8_t(value);
}

// The first character that code page 1251 cannot hold, or an empty text when all fit.
QString firstUnencodable(const QString &text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        QStringEncoder encoder(AuthorCodePage);
        (void)QByteArray(encoder.encode(character));
        if (encoder.hasError())
            return character;
        i += length;
    }
    return {};
}

} // namespace

PackageVersion parsePackageVersion(const QString &text)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+)\\.([0-9]+)")));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        throw BadOptionValue(
            QStringLiteral("version \"%1\" is not of the form MAJOR.MINOR").arg(text));
    }
    return {parseVersionPart(match.captured(1), text), parseVersionPart(match.captured(2), text)};
}

std::uint16_t parseActivityWord(const QString &text)
{
    static const QRegularExpression decimal(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    static const QRegularExpression hexadecimal(
        QRegularExpression::anchoredPattern(QStringLiteral("(0[xX]|\\$)([0-9A-Fa-f]+)")));

    QString digits;
    int base = 10;
    if (decimal.match(text).hasMatch()) {
        digits = text;
    } else if (const QRegularExpressionMatch match = hexadecimal.match(text); match.hasMatch()) {
        digits = match.captured(2);
        base = 16;
    } else {
        throw BadOptionValue(QStringLiteral("activity \"%1\" is not a number: give it in "
                                            "decimal, or in hexadecimal after \"0x\" or \"$\"")
                                 .arg(text));
    }

    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, base);
    if (!ok || value > 0xFFFF)
        throw BadOptionValue(QStringLiteral("activity \"%1\" does not fit in 16 bits").arg(text));
    if ((value & ActivityReservedBits) != 0) {
        throw BadOptionValue(QStringLiteral("activity \"%1\" sets some of bits 8 to 14, which "
                                            "must be 0: bit 15 is the global switch, bits 0 to "
                                            "7 the profiles 1 to 8")
                                 .arg(text));
    }
    return std::uint16_t(value);
}

TAuthorBlock encodeAuthor(const QString &text)
{
    if (const QString character = firstUnencodable(text); !character.isEmpty()) {
        throw Exception(QStringLiteral("author \"%1\": the character \"%2\" (U+%3) does not "
                                       "exist in code page 1251")
                            .arg(text, character, hexDigits(character.toUcs4().value(0), 4)));
    }
    // Each character that code page 1251 holds is one byte.
    if (text.size() > qsizetype(TAuthorBlock().size())) {
        throw Exception(QStringLiteral("author \"%1\" has %2 characters, at most %3 fit")
                            .arg(text)
                            .arg(text.size())
                            .arg(TAuthorBlock().size()));
    }
    return AuthorBlock(text);
}
