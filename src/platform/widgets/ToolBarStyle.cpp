/*
 * Changes the toolbar parts of a style made like the application's. It sets the sizes of
 * separators, edges and item gaps, and draws the toolbar background with etched lines and the
 * separator line. Every other metric, control and primitive is passed on to the base style.
 */
#include "platform/widgets/ToolBarStyle.h"

#include "platform/widgets/StyleLikeApplication.h"

#include <QPainter>
#include <QStyleOption>

// Based on the application's own style; a QProxyStyle without a base would take the platform's
// default style instead.
ToolBarStyle::ToolBarStyle(int separatorWidth, int edgeWidth)
    : QProxyStyle(CreateStyleLikeApplication()), FSeparatorWidth(separatorWidth),
      FEdgeWidth(edgeWidth)
{}

// The edge width is the toolbar's frame width on each side, so the items start that far inside the
// etched lines. Spacing, margin and handle are zero, so the items touch and no room is kept for a
// grip.
int ToolBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                              const QWidget *widget) const
{
    switch (metric) {
    case PM_ToolBarSeparatorExtent:
        return FSeparatorWidth;
    case PM_ToolBarFrameWidth:
        return FEdgeWidth;
    case PM_ToolBarItemSpacing:
    case PM_ToolBarItemMargin:
    case PM_ToolBarHandleExtent:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void ToolBarStyle::drawControl(ControlElement element, const QStyleOption *option,
                               QPainter *painter, const QWidget *widget) const
{
    if (element != CE_ToolBar) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect r = option->rect;
    const QPalette &palette = option->palette;
    // The whole rectangle is filled with the button colour first, so the lines drawn after it lie
    // on top.
    painter->fillRect(r, palette.button());
    // Etched edges: a shadow line with a highlight line inside it; on the bottom edge the
    // highlight is the outer line.
    painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), palette.dark());
    // A rectangle at 0,0 sized 100 × 30 gets a dark row at y 0 (x 0..99) and a light row at y 1 (x
    // 1..99). It gets a dark column at x 0 and a light column at x 1 (y 1..28). At the bottom it
    // gets a dark row at y 28 and a light row at y 29. The right side gets no line.
    painter->fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 1, 1), palette.light());
    painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), palette.dark());
    painter->fillRect(QRect(r.left() + 1, r.top() + 1, 1, r.height() - 2), palette.light());
    painter->fillRect(QRect(r.left() + 1, r.bottom() - 1, r.width() - 1, 1), palette.dark());
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), palette.light());
}

void ToolBarStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                 QPainter *painter, const QWidget *widget) const
{
    if (element != PE_IndicatorToolBarSeparator) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect r = option->rect;
    // A separator 8 wide at x 0 gives x = 0 + 4 − 1 = 3: dark at column 3 and light at column 4,
    // so the pair sits on the middle.
    const int x = r.left() + r.width() / 2 - 1;
    painter->fillRect(QRect(x, r.top(), 1, r.height()), option->palette.dark());
    painter->fillRect(QRect(x + 1, r.top(), 1, r.height()), option->palette.light());
}
