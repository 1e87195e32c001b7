// StrToInt, the conversion of the properties panel's number fields: whatever it accepts must
// have the value an independent reading of the accepted forms gives, and everything else must
// be refused with "'TEXT' is not a valid integer value", the text as given.
//
// The input is taken as UTF-8 (malformed sequences become replacement characters), which
// reaches every character a user can type into a field.

#include "FuzzSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/core/StrToInt.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace {

int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The accepted forms read the other way round: the run of hexadecimal digits at the end first,
// then what stands before it, blanks aside, must be exactly one of the prefixes: none, "+" or
// "-" for decimal digits, "$", "x", "X", "0x" or "0X" for hexadecimal ones.
std::optional<std::int64_t> reference(const QString &text)
{
    const std::u16string s = text.toStdU16String();
    std::size_t digitsStart = s.size();
    while (digitsStart > 0 && hexDigitValue(s[digitsStart - 1]) >= 0)
        --digitsStart;
    std::u16string digits = s.substr(digitsStart);
    std::u16string prefix = s.substr(0, digitsStart);
    prefix.erase(0, std::min(prefix.find_first_not_of(u' '), prefix.size()));

    int base = 10;
    bool negative = false;
    if (prefix == u"$" || prefix == u"x" || prefix == u"X" || prefix == u"0x" || prefix == u"0X")
        base = 16;
    else if (prefix == u"-")
        negative = true;
    else if (!prefix.empty() && prefix != u"+")
        return std::nullopt;
    if (digits.empty())
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (const char16_t c : digits) {
        const int value = hexDigitValue(c);
        if (value >= base)
            return std::nullopt;
        magnitude = magnitude * base + value;
        if (magnitude > (std::int64_t(1) << 32))
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(InputBytes(data, size));
    const std::optional<std::int64_t> expected = reference(text);
    try {
        const int value = StrToInt(text);
        FUZZ_CHECK(expected && *expected == value,
                   QStringLiteral("'%1' converted to %2, expected %3")
                       .arg(text)
                       .arg(value)
                       .arg(expected ? QString::number(*expected) : QStringLiteral("a refusal")));
    } catch (const EConvertError &error) {
        FUZZ_CHECK(!expected, QStringLiteral("'%1' refused, expected %2: %3")
                                  .arg(text)
                                  .arg(expected ? *expected : 0)
                                  .arg(error.Message()));
        const QString message = QLatin1Char('\'') + text
                                + QLatin1String("' is not a valid integer value");
        FUZZ_CHECK(error.Message() == message,
                   QStringLiteral("refusal of '%1' says \"%2\"").arg(text, error.Message()));
    }
    return 0;
}
