#include "platform/startup/DeferredIconsStyle.h"

#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>

#include <optional>

namespace {

// An icon that asks `style` for its standard picture the first time it is drawn or measured,
// with the general part of the option it was asked with (the layout direction picks the arrow).
class DeferredIconEngine : public QIconEngine
{
public:
    DeferredIconEngine(const QStyle *style, QStyle::StandardPixmap picture,
                       const QStyleOption *option)
        : FStyle(style), FPicture(picture)
    {
        if (option) {
            FOption = *option;
            // The widget it names may be gone by the time the picture loads.
            FOption->styleObject = nullptr;
        }
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().pixmap(size, 1.0, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().availableSizes(mode, state);
    }

    QString key() const override { return QStringLiteral("DeferredIconEngine"); }

    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon &loaded()
    {
        if (!FIcon)
            FIcon = FStyle ? FStyle->standardIcon(FPicture, FOption ? &*FOption : nullptr)
                           : QIcon();
        return *FIcon;
    }

    QPointer<const QStyle> FStyle;
    QStyle::StandardPixmap FPicture;
    std::optional<QStyleOption> FOption;
    std::optional<QIcon> FIcon;
};

bool isExtensionArrow(QStyle::StandardPixmap picture)
{
    return picture == QStyle::SP_ToolBarHorizontalExtensionButton
           || picture == QStyle::SP_ToolBarVerticalExtensionButton;
}

} // namespace

DeferredIconsStyle::DeferredIconsStyle(QStyle *base) : QProxyStyle(base) {}

QIcon DeferredIconsStyle::standardIcon(StandardPixmap picture, const QStyleOption *option,
                                       const QWidget *widget) const
{
    if (isExtensionArrow(picture) && baseStyle())
        return QIcon(new DeferredIconEngine(baseStyle(), picture, option));
    return QProxyStyle::standardIcon(picture, option, widget);
}
