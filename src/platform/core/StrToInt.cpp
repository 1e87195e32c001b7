/*
 * Parses by hand: skips spaces, takes a hexadecimal prefix or a sign, then adds up the digits in
 * 64 bits and stops as soon as the magnitude passes the limit for that sign. Any failure comes
 * back as nullopt, which StrToInt turns into EConvertError.
 */
#include "platform/core/StrToInt.h"

#include "platform/core/Exceptions.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace {

// 2^31, the magnitude of the lowest int; a positive value may reach only one less.
constexpr std::int64_t MaxMagnitude = std::int64_t(std::numeric_limits<int>::max()) + 1;

std::optional<int> digitValue(QChar character, int base)
{
    const char16_t c = character.unicode();
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c - u'A' + 10;
    // Hexadecimal letters are read for either base; this test turns them away in decimal.
    if (value < 0 || value >= base)
        return std::nullopt;
    return value;
}

// The magnitude of the digits from `position` to the end, or nothing when there are none,
// when a character is not a digit of `base`, or when it passes `limit`.
std::optional<std::int64_t> parseDigits(const QString &text, qsizetype position, int base,
                                        std::int64_t limit)
{
    if (position >= text.size())
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (; position < text.size(); ++position) {
        const std::optional<int> digit = digitValue(text.at(position), base);
        if (!digit)
            return std::nullopt;
        magnitude = magnitude * base + *digit;
        // Testing after each digit keeps the 64-bit sum from overflowing: it never goes past limit
        // * 16 + 15.
        if (magnitude > limit)
            return std::nullopt;
    }
    return magnitude;
}

// The length of a hexadecimal prefix at `position`, or 0 when there is none.
qsizetype hexPrefixLength(const QString &text, qsizetype position)
{
    const QStringView rest = QStringView(text).mid(position);
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X'))
        return 1;
    if (rest.startsWith(u"0x") || rest.startsWith(u"0X"))
        return 2;
    return 0;
}

std::optional<int> convert(const QString &text)
{
    qsizetype position = 0;
    while (position < text.size() && text.at(position) == u' ')
        ++position;

    if (const qsizetype prefix = hexPrefixLength(text, position); prefix > 0) {
        // A hexadecimal number takes no sign and is held to 2^31 - 1 as well, so "$80000000" fails
        // instead of wrapping to a negative value.
        const auto magnitude = parseDigits(text, position + prefix, 16, MaxMagnitude - 1);
        return magnitude ? std::optional<int>(int(*magnitude)) : std::nullopt;
    }

    bool negative = false;
    // Only one sign is read; "- 5" or "+-5" fails at the next character.
    if (position < text.size() && (text.at(position) == u'+' || text.at(position) == u'-')) {
        negative = text.at(position) == u'-';
        ++position;
    }
    // A minus sign lets the magnitude reach 2147483648, which negated gives the lowest int; "-0"
    // gives 0.
    const auto magnitude = parseDigits(text, position, 10,
                                       negative ? MaxMagnitude : MaxMagnitude - 1);
    if (!magnitude)
        return std::nullopt;
    return int(negative ? -*magnitude : *magnitude);
}

} // namespace

int StrToInt(const QString &text)
{
    const std::optional<int> value = convert(text);
    if (!value)
        throw EConvertError(text);
    return *value;
}
