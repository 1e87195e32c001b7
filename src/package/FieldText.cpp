/*
 * Formats record fields for display: each hexadecimal field goes through HexDigits at its header's
 * digit count, and the PIT data is swapped by SwapHalves first.
 */
#include "package/FieldText.h"

#include "package/PackageRecords.h"

QString HexDigits(std::uint32_t value, int digits)
{
    return QString::number(value, 16).rightJustified(digits, QLatin1Char('0')).toUpper();
}

char *PutHexDigits(char *out, std::uint32_t value, int digits)
{
    // Fills the digits from the last one backward, four bits each, so higher digits are dropped:
    // 0x12345 with 4 digits gives "2345".
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[i] = "0123456789ABCDEF"[value & 0xF];
    return out + digits;
}

std::uint32_t ShownPitData(std::uint32_t pitData)
{
    return SwapHalves(pitData);
}

QString PictureNumberText(std::uint16_t picNo)
{
    return HexDigits(picNo, PictureNumberDigits);
}

QString PitDataText(std::uint32_t pitData)
{
    return HexDigits(ShownPitData(pitData), PitDataDigits);
}

QString ActivityText(std::uint16_t activity)
{
    return HexDigits(activity, ActivityDigits);
}

QString SizeText(std::uint32_t size)
{
    return QString::number(size);
}
