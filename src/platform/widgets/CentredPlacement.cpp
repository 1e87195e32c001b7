#include "platform/widgets/CentredPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// How often the window is moved while the hold lasts: the first placement and a few more for
// a window system that moves it on its own, but no endless tug of war with one that insists.
constexpr int MaxPlacements = 4;

QPoint centredOver(const QRect &frame, const QSize &size)
{
    return QPoint(std::max(frame.left() + (frame.width() - size.width()) / 2, 0),
                  std::max(frame.top() + (frame.height() - size.height()) / 2, 0));
}

} // namespace

CentredPlacement::CentredPlacement(QWidget *window) : QObject(window), FWindow(window) {}

void CentredPlacement::placeAndHold()
{
    FOwner = FWindow->parentWidget() ? FWindow->parentWidget()->window() : nullptr;
    FPlacementsLeft = MaxPlacements;
    if (!FHolding) {
        FHolding = true;
        // The window's own events, its owner's and the input to any of the window's
        // children: only an application-wide filter sees them all.
        QCoreApplication::instance()->installEventFilter(this);
    }
    place();
}

bool CentredPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (!FHolding)
        return false;
    if (watched == FWindow && event->type() == QEvent::Hide)
        release();
    else if (isInputToWindow(watched, event))
        release();
    else if (isNewsOfPlace(watched, event))
        place();
    return false;
}

void CentredPlacement::place()
{
    const QPoint target = centredOver(ownerFrame(), FWindow->size());
    if (FWindow->pos() == target)
        return;
    if (FPlacementsLeft == 0) {
        release();
        return;
    }
    --FPlacementsLeft;
    FWindow->move(target);
}

void CentredPlacement::release()
{
    FHolding = false;
    QCoreApplication::instance()->removeEventFilter(this);
}

bool CentredPlacement::isInputToWindow(const QObject *watched, const QEvent *event) const
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    if (watched == FWindow->windowHandle())
        return true;
    const auto *widget = qobject_cast<const QWidget *>(watched);
    return widget && widget->window() == FWindow;
}

bool CentredPlacement::isNewsOfPlace(const QObject *watched, const QEvent *event) const
{
    switch (event->type()) {
    case QEvent::Move: // moved by the window system, or the owner moved
    case QEvent::Resize:
    case QEvent::Expose: // mapped: the window manager has placed the window by now
    case QEvent::WindowActivate:
        break;
    default:
        return false;
    }
    return watched == FWindow || watched == FWindow->windowHandle()
           || (FOwner && watched == FOwner);
}

QRect CentredPlacement::ownerFrame() const
{
    // The owner's window asks the window system for the frame's margins afresh: the widget's
    // copy of them may date from before the window manager had framed the owner.
    if (FOwner && FOwner->windowHandle())
        return FOwner->windowHandle()->frameGeometry();
    if (FOwner)
        return FOwner->frameGeometry();
    const QScreen *screen = FWindow->screen();
    return screen ? screen->geometry() : QRect();
}
