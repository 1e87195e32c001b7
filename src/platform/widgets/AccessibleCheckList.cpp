/*
 * Gives a QListWidget marked by MakeAccessibleCheckList an accessibility interface of its own,
 * through a factory that is installed once per process and that Qt consults when it builds
 * interfaces. The list's interface hands out one check-box interface per row. Each is created on
 * first request, registered with QAccessible and cached by row, so a row keeps its id until the
 * list's interface is destroyed. Item interfaces read everything live from the list through a
 * guarded pointer. A dataChanged connection on the list's model turns check-state changes into
 * state-change events passed to the caller's notify function.
 */
#include "platform/widgets/AccessibleCheckList.h"

#include <QAccessibleWidget>
#include <QListWidget>
#include <QPointer>
#include <QWindow>

#include <vector>

namespace {

// Marks the lists that read as check lists; the factory below looks for it.
const char *const CheckListProperty = "zmrAccessibleCheckList";

// One item of the list, as a check box.
class CheckItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The item keeps a row number, not the QListWidgetItem, so after rows are inserted or removed
    // it describes whatever item now sits at that row.
    CheckItemAccessible(QListWidget *list, int row) : FList(list), FRow(row) {}

    // FList is a QPointer, so this turns false once the list is destroyed; it also turns false
    // when the list shrinks below the row.
    bool isValid() const override { return FList && FRow < FList->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return FList ? FList->window()->windowHandle() : nullptr; }

    // Asks Qt for the list's interface each time rather than keeping one.
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(FList.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return item()->text();
        case QAccessible::Description:
            return item()->toolTip();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualItemRect is in viewport coordinates; its top-left is mapped through the viewport
        // to screen coordinates, and the size is kept as it is.
        const QRect inViewport = FList->visualItemRect(item());
        return QRect(FList->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
    }

    QAccessible::Role role() const override { return QAccessible::CheckBox; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QListWidgetItem *current = item();
        state.checkable = true;
        state.checked = current->checkState() == Qt::Checked;
        state.checkStateMixed = current->checkState() == Qt::PartiallyChecked;
        // An item reads as disabled when either its own enabled flag is clear or the whole list is
        // disabled.
        state.disabled = !(current->flags() & Qt::ItemIsEnabled) || !FList->isEnabled();
        state.focusable = true;
        state.focused = FList->hasFocus() && FList->currentRow() == FRow;
        state.selectable = (current->flags() & Qt::ItemIsSelectable) != 0;
        state.selected = current->isSelected();
        // Invisible when the list is hidden or the item's rectangle does not overlap the viewport,
        // as when it is scrolled out of view.
        state.invisible = !FList->isVisible()
                          || !FList->viewport()->rect().intersects(FList->visualItemRect(current));
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered; every other interface type yields null.
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString &actionName) override
    {
        // Nothing happens for an unknown action name, an invalid row, a disabled item or list, or
        // an item without the user-checkable flag.
        if (actionName != toggleAction() || !isValid() || state().disabled
            || !(item()->flags() & Qt::ItemIsUserCheckable))
            return;
        QListWidgetItem *ticked = item();
        // Only Checked turns to Unchecked; Unchecked and PartiallyChecked both become Checked. The
        // model's dataChanged then lets the connection announce the change.
        ticked->setCheckState(ticked->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QListWidgetItem *item() const { return FList->item(FRow); }

    QPointer<QListWidget> FList;
    int FRow;
};

// The list: its children are its items, one per row, each kept with the same identity for as
// long as the list's interface lives, as the accessibility bus expects.
class CheckListAccessible : public QAccessibleWidget
{
public:
    explicit CheckListAccessible(QListWidget *list) : QAccessibleWidget(list, QAccessible::List) {}

    // Deletes only the ids this list registered; slots that child() never filled stay 0 and are
    // skipped.
    ~CheckListAccessible() override
    {
        for (QAccessible::Id id : FItems) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return list()->count(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // The cache grows lazily. A first request for row 5 sizes it to 6, and rows 0–4 stay 0
        // until they are asked for.
        if (std::size_t(index) >= FItems.size())
            FItems.resize(std::size_t(index) + 1, 0);
        QAccessible::Id &id = FItems[std::size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new CheckItemAccessible(list(), index));
        return QAccessible::accessibleInterface(id);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Searches only the cached rows, so an interface that child() has not handed out gives -1.
        for (std::size_t row = 0; row < FItems.size(); ++row) {
            if (FItems[row] && QAccessible::accessibleInterface(FItems[row]) == child)
                return int(row);
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // x and y are screen coordinates; itemAt expects viewport coordinates.
        const QPoint inViewport = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QListWidgetItem *item = list()->itemAt(inViewport);
        return item ? child(list()->row(item)) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        return list()->hasFocus() && list()->currentRow() >= 0 ? child(list()->currentRow())
                                                               : nullptr;
    }

private:
    QListWidget *list() const { return static_cast<QListWidget *>(widget()); }

    // Mutable because the const child() fills it; it holds one id per requested row and 0 for
    // gaps.
    mutable std::vector<QAccessible::Id> FItems;
};

QAccessibleInterface *checkListFactory(const QString &className, QObject *object)
{
    auto *list = qobject_cast<QListWidget *>(object);
    // Objects of any other class, or lists without the marker, get null, so Qt builds its own
    // interface for them.
    if (className != QLatin1String("QListWidget") || !list
        || !list->property(CheckListProperty).toBool())
        return nullptr;
    return new CheckListAccessible(list);
}

void announceCheckChange(QListWidget *list, int row, AccessibilityNotify notify)
{
    QAccessibleInterface *accessibleList = QAccessible::queryAccessibleInterface(list);
    // Going through the list's interface makes child() create or reuse the cached item, so the
    // event names the same identity as later queries.
    QAccessibleInterface *item = accessibleList ? accessibleList->child(row) : nullptr;
    if (!item)
        return;
    QAccessible::State changed;
    // Only the checked bit is set in the mask of changed states; the receiver reads the current
    // value from the item.
    changed.checked = true;
    QAccessibleStateChangeEvent event(item, changed);
    notify(&event);
}

} // namespace

void MakeAccessibleCheckList(QListWidget *list, AccessibilityNotify notify)
{
    // The static initializer runs installFactory on the first call only, however many lists are
    // made accessible.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&checkListFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Must be set before the list's interface is queried again, or the factory declines it.
    list->setProperty(CheckListProperty, true);
    // An interface that Qt made for the list before is dropped: the next query makes ours.
    if (const QAccessible::Id made = QAccessible::uniqueId(
            QAccessible::queryAccessibleInterface(list));
        made && !dynamic_cast<CheckListAccessible *>(QAccessible::accessibleInterface(made)))
        QAccessible::deleteAccessibleInterface(made);

    // Qt's item models signal a check state only when it changes; a change that names no
    // roles may be any of them. The list is the connection's context: nothing is announced
    // once it is gone.
    QObject::connect(list->model(), &QAbstractItemModel::dataChanged, list,
                     [list, notify](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                    const QList<int> &roles) {
                         // An empty roles list may include the check state, so it is announced; a
                         // change naming only Qt::DisplayRole is ignored.
                         if (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole))
                             return;
                         // Every row in the changed range is announced, so a change covering rows
                         // 2 to 4 sends three events.
                         for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                             announceCheckChange(list, row, notify);
                     });
}
