#include "menus/Colors.h"

#include <QApplication>
#include <QPalette>

#include <cstdlib>
#include <limits>

namespace {

struct PaletteSource
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Which palette entry stands for each Windows system colour. Qt's palette has no desktop
// colour; COLOR_BACKGROUND keeps the classic desktop blue.
bool paletteSourceOf(int index, PaletteSource &source)
{
    using P = QPalette;
    static const PaletteSource table[] = {
        {P::Active, P::Button},            // 0 scroll bar
        {P::Active, P::NoRole},            // 1 desktop
        {P::Active, P::Highlight},         // 2 active caption
        {P::Inactive, P::Highlight},       // 3 inactive caption
        {P::Active, P::Window},            // 4 menu
        {P::Active, P::Base},              // 5 window
        {P::Active, P::Shadow},            // 6 window frame
        {P::Active, P::WindowText},        // 7 menu text
        {P::Active, P::Text},              // 8 window text
        {P::Active, P::HighlightedText},   // 9 caption text
        {P::Active, P::Button},            // 10 active border
        {P::Active, P::Button},            // 11 inactive border
        {P::Active, P::Mid},               // 12 application work space
        {P::Active, P::Highlight},         // 13 highlight
        {P::Active, P::HighlightedText},   // 14 highlighted text
        {P::Active, P::Button},            // 15 button face
        {P::Active, P::Dark},              // 16 button shadow
        {P::Disabled, P::Text},            // 17 grey text
        {P::Active, P::ButtonText},        // 18 button text
        {P::Inactive, P::HighlightedText}, // 19 inactive caption text
        {P::Active, P::Light},             // 20 button highlight
        {P::Active, P::Shadow},            // 21 3D dark shadow
        {P::Active, P::Midlight},          // 22 3D light
        {P::Active, P::ToolTipText},       // 23 info text
        {P::Active, P::ToolTipBase},       // 24 info background
        {P::Active, P::NoRole},            // 25 unused
        {P::Active, P::Link},              // 26 hot light
        {P::Active, P::Highlight},         // 27 gradient of the active caption
        {P::Inactive, P::Highlight},       // 28 gradient of the inactive caption
        {P::Active, P::Highlight},         // 29 menu highlight
        {P::Active, P::Window},            // 30 menu bar
    };
    if (index < 0 || index >= int(std::size(table)))
        return false;
    source = table[index];
    return true;
}

TColor fromQColor(const QColor &color)
{
    return ColorFromRGB(color.red(), color.green(), color.blue());
}

} // namespace

TColor ColorToRGB(TColor color)
{
    if (!IsSystemColor(color))
        return color;
    const int index = int(color & 0xFF);
    if (index == 1)
        return ColorFromRGB(0x3A, 0x6E, 0xA5);
    PaletteSource source{};
    if (!paletteSourceOf(index, source) || source.role == QPalette::NoRole)
        return clBlack;
    return fromQColor(QApplication::palette().color(source.group, source.role));
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 product = qint64(a) * qint64(b);
    const qint64 divisor = qint64(c);
    const bool negative = (product < 0) != (divisor < 0);
    const qint64 magnitude = (std::llabs(product) + std::llabs(divisor) / 2) / std::llabs(divisor);
    const qint64 result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return int(result);
}
