#include "platform/widgets/WindowShape.h"

#include <QGuiApplication>
#include <QWidget>

WindowShape::Method WindowShape::MethodFor(QStringView platformName)
{
    // "wayland", "wayland-egl", "wayland-xcomposite-glx" and the like.
    if (platformName.startsWith(u"wayland"))
        return Method::TranslucentBackground;
    return Method::Mask;
}

void WindowShape::Shape(QWidget *window, const QRegion &figure, Method method)
{
    switch (method) {
    case Method::Mask:
        window->setMask(figure);
        return;
    case Method::TranslucentBackground:
        // The window's own background is not painted at all: only its children draw, the
        // figure first, and every pixel around the figure stays transparent.
        window->clearMask();
        window->setAttribute(Qt::WA_TranslucentBackground);
        return;
    }
}

void WindowShape::Shape(QWidget *window, const QRegion &figure)
{
    Shape(window, figure, MethodFor(QGuiApplication::platformName()));
}
