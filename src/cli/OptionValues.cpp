/*
 * Parses and checks the values that build options or a manifest give: the package version, the
 * activity word and the author text. Each parser returns the value or throws a Failure of wrong
 * input whose message quotes the text as given. ActivityWordFault stands apart, so that a caller
 * already holding a number can apply the same range checks.
 */
#include "cli/OptionValues.h"

#include "cli/Console.h"
#include "cli/Failure.h"
#include "package/FieldText.h"
#include "package/PackageLayout.h"
#include "platform/core/CodePage.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The value as a message names it: the subject, if any, and the text in quotes.
QString described(const QString &subject, const QString &text)
{
    // With an empty subject the text alone is named, as "1.2.3"; otherwise as version "1.2.3".
    const QString quoted = QuotedForMessage(text);
    return subject.isEmpty() ? quoted : subject + QLatin1Char(' ') + quoted;
}

std::uint8_t parseVersionPart(const QString &digits, const QString &text, const QString &subject)
{
    bool ok = false;
    // The pattern admits only digits, so toUInt fails only when they exceed unsigned; "300" and
    // "99999999999" both get the same 0 to 255 message.
    const unsigned value = digits.toUInt(&ok, 10);
    if (!ok || value > 255) {
        throw Failure::wrongInput(
            QStringLiteral("%1: each part must be 0 to 255").arg(described(subject, text)));
    }
    return std::uint8_t(value);
}

// Characters, a pair of surrogates counting as one.
qsizetype characterCount(const QString &text)
{
    qsizetype pairs = 0;
    // The loop starts at 1 because a pair needs the unit before it; a lone surrogate counts as one
    // character. "a" followed by an emoji is 3 units, one pair, 2 characters.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate())
            ++pairs;
    }
    return text.size() - pairs;
}

} // namespace

PackageVersion ParsePackageVersion(const QString &text, const QString &subject)
{
    // Anchored, so the whole text must match: "1.2.3", " 1.2" and "1." are refused, while "01.002"
    // gives 1 and 2.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+)\\.([0-9]+)")));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        throw Failure::wrongInput(
            QStringLiteral("%1 is not of the form MAJOR.MINOR").arg(described(subject, text)));
    }
    return {parseVersionPart(match.captured(1), text, subject),
            parseVersionPart(match.captured(2), text, subject)};
}

std::uint16_t ParseActivityWord(const QString &text)
{
    static const QRegularExpression decimal(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    static const QRegularExpression hexadecimal(
        QRegularExpression::anchoredPattern(QStringLiteral("(0[xX]|\\$)([0-9A-Fa-f]+)")));

    QString digits;
    int base = 10;
    // Decimal is tried first: "010" is ten, never octal, and "0x10" fails it because of the x.
    if (decimal.match(text).hasMatch()) {
        digits = text;
    } else if (const QRegularExpressionMatch match = hexadecimal.match(text); match.hasMatch()) {
        digits = match.captured(2);
        base = 16;
    } else {
        throw Failure::wrongInput(QStringLiteral("activity %1 is not a number: give it in "
                                                 "decimal, or in hexadecimal after \"0x\" or "
                                                 "\"$\"")
                                      .arg(QuotedForMessage(text)));
    }

    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, base);
    // Digits that toULongLong refuses are too many for 64 bits, let alone 16.
    const QString fault = ActivityWordFault(ok ? value : ~qulonglong(0));
    if (!fault.isEmpty())
        throw Failure::wrongInput(
            QStringLiteral("activity %1 %2").arg(QuotedForMessage(text), fault));
    // ActivityWordFault has refused anything above 0xFFFF, so the cast loses no bits.
    return std::uint16_t(value);
}

QString ActivityWordFault(qulonglong value)
{
    // The range is checked first, so 0x10000 is reported as too wide rather than for its reserved
    // bits.
    if (value > 0xFFFF)
        return QStringLiteral("does not fit in 16 bits");
    // Any value with a bit of ActivityReservedBits set is refused.
    if ((value & ActivityReservedBits) != 0) {
        return QStringLiteral("sets some of bits 8 to 14, which must be 0: bit 15 is the "
                              "global switch, bits 0 to 7 the profiles 1 to 8");
    }
    return {};
}

TAuthorBlock EncodeAuthor(const QString &text, const QString &subject, UnassignedBytes unassigned)
{
    // The length comes first, so that a text of any length costs no more than its count of
    // characters; each character that code page 1251 holds is one byte.
    const qsizetype characters = characterCount(text);
    // Characters are compared with the block's size in bytes, since each character of the code
    // page takes one byte.
    if (characters > qsizetype(TAuthorBlock().size())) {
        throw Failure::wrongInput(QStringLiteral("%1 has %2 characters, at most %3 fit")
                                      .arg(described(subject, text), QString::number(characters),
                                           QString::number(TAuthorBlock().size())));
    }
    // The text is shown with its control characters escaped: it goes to a terminal.
    if (const QString character = FirstCharacterNotIn(AuthorCodePage, text, unassigned);
        !character.isEmpty()) {
        // Only the first code point is shown, so a surrogate pair appears as one U+ value.
        throw Failure::wrongInput(QStringLiteral("%1: the character %2 (U+%3) does not exist in "
                                                 "code page 1251")
                                      .arg(described(subject, text), QuotedForMessage(character),
                                           HexDigits(character.toUcs4().value(0), 4)));
    }
    // By now the text fits the block and holds only characters of the code page.
    return AuthorBlock(text);
}
