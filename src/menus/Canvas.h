#pragma once

#include "menus/Colors.h"

#include <QFont>
#include <QImage>
#include <QString>

class QPainter;

// A rectangle as the drawing code counts it: the right column and the bottom row lie outside.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect &, const TRect &) = default;
};

enum class TBrushStyle { bsSolid, bsClear };

// A font with its colour. A negative pixel height in a layout is the character height: it
// becomes the QFont's pixel size.
class TFont
{
public:
    QFont Font;
    TColor Color = clWindowText;

    void Assign(const TFont &source);
    bool Bold() const { return Font.bold(); }
    void SetBold(bool bold) { Font.setBold(bold); }
};

// Drawing on a QPainter with the pixel rules of a Windows canvas: a rectangle covers
// columns x1..x2−1 and rows y1..y2−1, a line leaves out its end point, the pen is one pixel
// wide, nothing is antialiased but text. Colours are resolved when they are painted.
class TCanvas
{
public:
    explicit TCanvas(QPainter &painter);

    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = TBrushStyle::bsSolid;
    TColor PenColor = clBlack;
    TFont Font;

    QPainter &Painter() { return FPainter; }
    // Device pixels per pixel of the drawing code, of the device painted on.
    qreal PixelRatio() const;

    // Outline in the pen colour, inside in the brush colour unless the brush is clear.
    void Rectangle(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    // A line from the pen position to (x, y), end point left out; the pen moves there.
    void LineTo(int x, int y);

    // Caption text as DrawTextA draws it with DT_NOCLIP alone: from the rectangle's top-left
    // corner, unclipped, the character after "&" underlined and "&&" shown as "&".
    void DrawCaption(const QString &text, const TRect &rect);
    // Text at a point, top-left aligned, "&" shown as it is.
    void TextOut(int x, int y, const QString &text);
    int TextWidth(const QString &text);
    int TextHeight(const QString &text);

    // Draws `image` with its top-left corner at (x, y), leaving out every pixel whose colour
    // (alpha included) is `transparentColor`. A bitmap scaled to the device keeps its pixels
    // whole: each becomes a block of device pixels, never a blend of neighbours.
    void DrawTransparent(int x, int y, const QImage &image, QRgb transparentColor);

private:
    void fillPixels(int x, int y, int width, int height, TColor color);
    void applyFont();

    QPainter &FPainter;
    int FPenX = 0;
    int FPenY = 0;
};

// A bitmap's size in the drawing code's pixels: its pixels divided by its device pixel ratio.
QSize LogicalSize(const QImage &image);
// The colour of a bitmap pixel as a colour value (alpha dropped).
TColor PixelColor(const QImage &image, int x, int y);
// Sets a bitmap pixel to a colour, keeping the pixel's alpha.
void SetPixelColor(QImage &image, int x, int y, TColor color);
