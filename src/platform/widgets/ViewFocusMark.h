#pragma once

#include <QWidget>

class QAbstractItemView;

// Shows that an item view has the keyboard focus while none of its items is current: Qt marks
// only the current item, so an empty list would take the focus without a sign. Draws the
// style's focus rectangle along the inside of the view's viewport, over the items. Owned by
// the viewport.
class ViewFocusMark : public QWidget
{
    Q_OBJECT

public:
    explicit ViewFocusMark(QAbstractItemView *view);

    // Whether the view is in the state the mark shows.
    bool isMarking() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QAbstractItemView *FView;
};
