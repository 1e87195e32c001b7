#include "platform/widgets/ViewFocusMark.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyleOptionFocusRect>

ViewFocusMark::ViewFocusMark(QAbstractItemView *view) : QWidget(view->viewport()), FView(view)
{
    setObjectName(QStringLiteral("ViewFocusMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(view->viewport()->rect());
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    // The view repaints only the rows whose current state changes: the whole mark comes or
    // goes with them.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            qOverload<>(&QWidget::update));
    connect(view->model(), &QAbstractItemModel::modelReset, this, qOverload<>(&QWidget::update));
    show();
}

bool ViewFocusMark::isMarking() const
{
    return FView->hasFocus() && !FView->currentIndex().isValid();
}

bool ViewFocusMark::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
        // A viewport resized before it first shows reports only its first size.
        if (watched == FView->viewport())
            setGeometry(FView->viewport()->rect());
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A popup taking the keyboard leaves the view the focus widget: the mark stays.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            update();
        break;
    case QEvent::ChildAdded:
        // Above whatever else the viewport holds, an editor for one.
        raise();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ViewFocusMark::paintEvent(QPaintEvent * /*event*/)
{
    if (!isMarking())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(FView);
    option.rect = rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = FView->palette().color(QPalette::Base);
    FView->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, FView);
}
