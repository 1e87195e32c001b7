#pragma once

#include <QRegion>
#include <QStringView>

class QWidget;

// A frameless top-level window that shows only a figure: around the figure, what lies beneath
// the window shows through.
namespace WindowShape {

enum class Method {
    // The window is cut to the figure: the pixels around it are no part of the window, neither
    // for the eye nor for the mouse. For X11, with or without a compositor.
    Mask,
    // The window keeps its rectangle, with a transparent background that the figure is painted
    // on. For window systems that always composite (Wayland), where a mask would only cut the
    // input region, and Qt's Wayland plugin cuts it in unscaled pixels.
    TranslucentBackground,
};

// The method for the Qt platform plugin named `platformName` ("xcb", "wayland", ...).
Method MethodFor(QStringView platformName);

// Shapes `window`, before it is first shown, to `figure` (in its own coordinates) by `method`;
// a translucent background replaces the mask of an earlier shaping.
void Shape(QWidget *window, const QRegion &figure, Method method);
// The same by the method for the platform the application runs on.
void Shape(QWidget *window, const QRegion &figure);

} // namespace WindowShape
