#pragma once

#include <QProxyStyle>

// The classic flat toolbar: etched edge lines on its left, top and bottom sides and none on the
// right, separators of a given width with an etched line down their middle, and no gaps between
// the items. Everything else is drawn by a style of the application's kind.
class ToolBarStyle : public QProxyStyle
{
public:
    // `separatorWidth`: the room a separator takes; `edgeWidth`: the room the edge lines take
    // inside the toolbar on each side.
    ToolBarStyle(int separatorWidth, int edgeWidth);

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;

private:
    int FSeparatorWidth;
    int FEdgeWidth;
};
