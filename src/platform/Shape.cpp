#include "Shape.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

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

void TShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(FBrushColor);
    if (FPenWidth > 0)
        painter.setPen(QPen(FPenColor, FPenWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    else
        painter.setPen(Qt::NoPen);
    // The pen's middle runs half a pen width inside the edge, so the outline stays inside.
    const qreal inset = FPenWidth / 2.0;
    const QRectF figure = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (FShape == RoundRect) {
        const qreal radius = cornerDiameter() / 2.0;
        painter.drawRoundedRect(figure, radius, radius);
    } else {
        painter.drawRect(figure);
    }
}
