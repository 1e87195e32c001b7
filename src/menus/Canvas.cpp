/*
 * Implements TCanvas on a QPainter with Windows pixel rules. Every shape is built from fillPixels
 * calls that fill whole-pixel rectangles in a resolved colour, so nothing is antialiased. Text
 * goes through applyFont, which sets the painter's font, pen and brush before each drawing call.
 * The pen position set by MoveTo is shared with LineTo, which leaves it at the line's end point.
 * The free functions convert between QImage pixels and TColor values.
 */
#include "menus/Canvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <cstdlib>

namespace {

QColor toQColor(TColor color)
{
    // A system colour is looked up in the palette only here, when it is painted.
    const TColor rgb = ColorToRGB(color);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

// The largest rectangle that text drawing may use: DT_NOCLIP draws past the given one.
constexpr int UnclippedExtent = 1 << 20;

} // namespace

void TFont::Assign(const TFont &source)
{
    if (&source == this)
        return;
    Font = source.Font;
    Color = source.Color;
}

TCanvas::TCanvas(QPainter &painter) : FPainter(painter)
{
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    Font.Font = painter.font();
}

void TCanvas::fillPixels(int x, int y, int width, int height, TColor color)
{
    // A rectangle two pixels wide has an inside width of 0, so its inside fill is skipped here.
    if (width <= 0 || height <= 0)
        return;
    FPainter.fillRect(QRect(x, y, width, height), toQColor(color));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    // Swapped corners are put in order, so Rectangle(4,3,0,0) draws the same as
    // Rectangle(0,0,4,3).
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    const int width = x2 - x1;
    const int height = y2 - y1;
    if (width <= 0 || height <= 0)
        return;
    // The inside is filled before the outline. For Rectangle(0,0,4,3), that fills column 1–2 of
    // row 1, then the outline covers columns 0–3 and rows 0–2.
    if (BrushStyle == TBrushStyle::bsSolid)
        fillPixels(x1 + 1, y1 + 1, width - 2, height - 2, BrushColor);
    fillPixels(x1, y1, width, 1, PenColor);
    fillPixels(x1, y2 - 1, width, 1, PenColor);
    fillPixels(x1, y1, 1, height, PenColor);
    fillPixels(x2 - 1, y1, 1, height, PenColor);
}

void TCanvas::MoveTo(int x, int y)
{
    FPenX = x;
    FPenY = y;
}

void TCanvas::LineTo(int x, int y)
{
    // Bresenham from the pen position; the end point is not painted.
    int cx = FPenX;
    int cy = FPenY;
    const int dx = std::abs(x - cx);
    const int dy = -std::abs(y - cy);
    const int sx = cx < x ? 1 : -1;
    const int sy = cy < y ? 1 : -1;
    // From (0,0) to (3,1): dx 3, dy −1, error 2. The line paints (0,0), (1,0) and (2,1), then
    // stops at (3,1) without painting it.
    int error = dx + dy;
    // A line whose end is its start paints nothing.
    while (cx != x || cy != y) {
        fillPixels(cx, cy, 1, 1, PenColor);
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            cx += sx;
        }
        if (doubled <= dx) {
            error += dx;
            cy += sy;
        }
    }
    MoveTo(x, y);
}

void TCanvas::applyFont()
{
    FPainter.setFont(Font.Font);
    FPainter.setPen(toQColor(Font.Color));
    FPainter.setBrush(Qt::NoBrush);
}

void TCanvas::DrawCaption(const QString &text, const TRect &rect)
{
    applyFont();
    // The huge rectangle keeps long text from being wrapped or cut, as DT_NOCLIP does.
    FPainter.drawText(QRect(rect.Left, rect.Top, UnclippedExtent, UnclippedExtent),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextDontClip
                          | Qt::TextSingleLine,
                      text);
}

void TCanvas::TextOut(int x, int y, const QString &text)
{
    applyFont();
    FPainter.drawText(QRect(x, y, UnclippedExtent, UnclippedExtent),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, text);
}

int TCanvas::TextWidth(const QString &text)
{
    // Metrics are taken for the painter's device, so the width matches the text drawn at that
    // device's resolution.
    return QFontMetrics(Font.Font, FPainter.device()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString & /*text*/)
{
    // As on Windows, the height of a line of the font, whatever its letters.
    return QFontMetrics(Font.Font, FPainter.device()).height();
}

void TCanvas::DrawTransparent(int x, int y, const QImage &image, QRgb transparentColor)
{
    // The copy leaves the caller's image unchanged. Pixels are compared as full ARGB values, so a
    // pixel that matches in RGB but not in alpha is still drawn.
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < masked.height(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(masked.scanLine(row));
        for (int column = 0; column < masked.width(); ++column) {
            if (line[column] == transparentColor)
                line[column] = 0;
        }
    }
    // The smoothing hint is put back after the draw.
    FPainter.save();
    FPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    FPainter.drawImage(QPoint(x, y), masked);
    FPainter.restore();
}

qreal TCanvas::PixelRatio() const
{
    // Without a device, the ratio is 1.
    return FPainter.device() ? FPainter.device()->devicePixelRatio() : 1.0;
}

QSize LogicalSize(const QImage &image)
{
    // A 200×100 image with a ratio of 2 gives 100×50.
    return (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
}

TColor PixelColor(const QImage &image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return ColorFromRGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

void SetPixelColor(QImage &image, int x, int y, TColor color)
{
    const TColor rgb = ColorToRGB(color);
    // The pixel's current alpha is read and written back with the new colour.
    image.setPixel(x, y, qRgba(RedOf(rgb), GreenOf(rgb), BlueOf(rgb), qAlpha(image.pixel(x, y))));
}
