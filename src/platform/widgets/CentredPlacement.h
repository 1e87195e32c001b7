#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// Places a top-level window centred over its owner's outer frame (the window of its parent;
// the screen without a parent), a negative coordinate raised to 0, and holds it there while the
// window system shows it: a window manager may place a window by its own rules when it maps
// it, and the owner's frame may become known only after the window was placed. The hold ends
// at the user's first press, key or pointer move in the window, when it hides, or after a few
// placements that the window system keeps overriding. A Wayland compositor places windows
// itself: there the window's transient parent is the compositor's only hint.
class CentredPlacement : public QObject
{
    Q_OBJECT

public:
    explicit CentredPlacement(QWidget *window);

    // Places the window now and holds the place while the window shows. Call it right before
    // showing the window.
    void placeAndHold();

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
