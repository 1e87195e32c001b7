#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

// Places a top-level window centred over its owner's outer frame (the outer frame of its
// parent's window; the screen without a parent), and holds it there while the window system shows it: a window manager may place a
// window by its own rules when it maps it, and the owner's frame may become known or change
// only after the window was placed. The hold ends at the user's first press or key in the
// window, at the first pointer move over it, when it hides, or after a few placements that the
// window system keeps overriding. A Wayland compositor places windows itself: there the
// window's transient parent is the compositor's only hint.
class CentredPlacement : public QObject
{
    Q_OBJECT

public:
    explicit CentredPlacement(QWidget *window);

    // Places the window now and holds the place while the window shows. Call it right before
    // showing the window.
    void placeAndHold();
    bool isHolding() const { return FHolding; }

    // The top-left corner of a window of `size` centred over `frame`, a negative coordinate
    // raised to 0.
    static QPoint centredOver(const QRect &frame, const QSize &size);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void release();
    bool isInputToWindow(const QObject *watched, const QEvent *event) const;
    bool isNewsOfPlace(const QObject *watched, const QEvent *event) const;
    QRect ownerFrame() const;

    QWidget *FWindow;
    QPointer<QWidget> FOwner;
    bool FHolding = false;
    int FPlacementsLeft = 0;
};
