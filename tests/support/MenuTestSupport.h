#pragma once

// Shared fixtures of the menu renderer tests: the classic Windows system colours in the
// application palette, a renderer with a fixed font, and painting into an image.

#include "menus/Canvas.h"
#include "menus/Colors.h"
#include "menus/ItemDrawer.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <functional>

namespace MenuTestSupport {

// Classic Windows: button face (212,208,200), highlight (10,36,106), white menus.
inline void setClassicPalette()
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Button, QColor(212, 208, 200));
    palette.setColor(QPalette::Highlight, QColor(10, 36, 106));
    palette.setColor(QPalette::Window, QColor(255, 255, 255));
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    QApplication::setPalette(palette);
}

// The font the drawing tests use instead of the system menu font, so that they do not
// depend on the desktop's choice.
inline QFont testFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return font;
}

inline void useTestFont(TItemDrawer &drawer)
{
    drawer.SetUseSystemFont(false);
    drawer.Font().Font = testFont();
}

// A colour outside every role, to tell untouched pixels.
constexpr QRgb Untouched = qRgb(1, 2, 3);

// Paints into an image of `size` device-independent pixels at a device pixel ratio.
inline QImage paint(const QSize &size, const std::function<void(TCanvas &)> &draw,
                    qreal scale = 1.0)
{
    QImage image(size * scale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Untouched);
    QPainter painter(&image);
    TCanvas canvas(painter);
    draw(canvas);
    return image;
}

inline TColor at(const QImage &image, int x, int y)
{
    return PixelColor(image, x, y);
}

} // namespace MenuTestSupport
