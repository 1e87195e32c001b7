#pragma once

#include <QColor>
#include <QRegion>
#include <QWidget>

// A filled figure with an outline, drawn over the whole widget: a rectangle or a rectangle
// with rounded corners whose corner ellipse is a quarter of the figure's shorter side. The
// figure is a set of whole pixels, in device-independent pixels, so that a window can be
// shaped by it at any scale: nothing is antialiased, and the outline is the figure's outer
// ring of pixels, the pen width deep.
class TShape : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(ShapeType shape READ shape WRITE setShape)
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)
    Q_PROPERTY(QColor penColor READ penColor WRITE setPenColor)
    Q_PROPERTY(int penWidth READ penWidth WRITE setPenWidth)

public:
    enum ShapeType { Rectangle, RoundRect };
    Q_ENUM(ShapeType)

    explicit TShape(QWidget *parent = nullptr);

    ShapeType shape() const { return FShape; }
    void setShape(ShapeType shape);
    QColor brushColor() const { return FBrushColor; }
    void setBrushColor(const QColor &color);
    QColor penColor() const { return FPenColor; }
    void setPenColor(const QColor &color);
    int penWidth() const { return FPenWidth; }
    void setPenWidth(int width);

    // The width and height of the ellipse that rounds each corner of a RoundRect.
    int cornerDiameter() const;
    // The pixels the figure covers, outline included, in the widget's coordinates.
    QRegion figureRegion() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ShapeType FShape = Rectangle;
    QColor FBrushColor = Qt::white;
    QColor FPenColor = Qt::black;
    int FPenWidth = 1;
};
