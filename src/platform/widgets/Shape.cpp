#include "platform/widgets/Shape.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TShape::TShape(QWidget *parent) : QWidget(parent) {}

void TShape::setShape(ShapeType shape)
{
    if (shape == FShape)
        return;
    FShape = shape;
    update();
}

void TShape::setBrushColor(const QColor &color)
{
    if (color == FBrushColor)
        return;
    FBrushColor = color;
    update();
}

void TShape::setPenColor(const QColor &color)
{
    if (color == FPenColor)
        return;
    FPenColor = color;
    update();
}

void TShape::setPenWidth(int width)
{
    width = std::max(width, 0);
    if (width == FPenWidth)
        return;
    FPenWidth = width;
    update();
}

int TShape::cornerDiameter() const
{
    // The figure spans the widget less the pen, counted the way a 1-pixel pen covers the
    // widget's outermost pixels: a 404 × 231 widget gives 231 / 4 = 57.
    const int figureWidth = width() - FPenWidth + 1;
    const int figureHeight = height() - FPenWidth + 1;
    return std::max(std::min(figureWidth, figureHeight), 0) / 4;
}

namespace {

// The pixels of `region` whose neighbours to the left, right, top and bottom lie in it too.
QRegion eroded(const QRegion &region)
{
    return region & region.translated(1, 0) & region.translated(-1, 0) & region.translated(0, 1)
           & region.translated(0, -1);
}

void fillRegion(QPainter &painter, const QRegion &region, const QColor &color)
{
    for (const QRect &rect : region)
        painter.fillRect(rect, color);
}

} // namespace

QRegion TShape::figureRegion() const
{
    const int w = width();
    const int h = height();
    if (FShape == Rectangle || w <= 0 || h <= 0)
        return QRegion(rect());
    // Row by row, the pixels whose centres lie inside the rounded outline; the corner arcs
    // are circles of the corner diameter, mirrored so that all four corners are alike.
    const double radius = cornerDiameter() / 2.0;
    QRegion region;
    for (int y = 0; y < h; ++y) {
        const double fromEdge = std::min(y, h - 1 - y) + 0.5;
        int inset = 0;
        if (fromEdge < radius) {
            const double dy = radius - fromEdge;
            inset = int(std::ceil(radius - std::sqrt(radius * radius - dy * dy) - 0.5));
        }
        if (w - 2 * inset > 0)
            region += QRect(inset, y, w - 2 * inset, 1);
    }
    return region;
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRegion figure = figureRegion();
    QRegion inside = figure;
    for (int ring = 0; ring < FPenWidth; ++ring)
        inside = eroded(inside);
    fillRegion(painter, figure - inside, FPenColor);
    fillRegion(painter, inside, FBrushColor);
}
