// MakeAccessibleCheckList: the items of a list of tickable items read as check boxes, and
// ticking or unticking one, by the keyboard, the mouse, an assistive technology's action or
// the program, sends one state change naming that item and its new check state; other changes
// of an item send none.

#include "platform/widgets/AccessibleCheckList.h"

#include <QListWidget>
#include <QTest>

namespace {

// One announcement as record saw it: the accessible name of the item that changed and whether it
// was ticked once the change was made.
struct Announcement
{
    QString item;
    bool checked;
};

// Filled by record through MakeAccessibleCheckList's callback and emptied by init, so each test
// function counts only its own announcements.
QList<Announcement> announced;

// QVERIFY and QCOMPARE fail the running test and return at once, so an event that is not a
// checked-state change of a check box item is never appended.
void record(QAccessibleEvent *event)
{
    QVERIFY(event->type() == QAccessible::StateChanged);
    const auto *change = static_cast<QAccessibleStateChangeEvent *>(event);
    QVERIFY(change->changedStates().checked);
    QAccessibleInterface *item = event->accessibleInterface();
    QVERIFY(item);
    QCOMPARE(item->role(), QAccessible::CheckBox);
    announced.append({item->text(QAccessible::Name), bool(item->state().checked)});
}

} // namespace

class TestAccessibleCheckList : public QObject
{
    Q_OBJECT

private:
    // Made by init and deleted by cleanup, so each test function starts with a new list of three
    // unticked items.
    QListWidget *FList = nullptr;

    QListWidgetItem *item(int row) const { return FList->item(row); }

private slots:
    void init()
    {
        announced.clear();
        FList = new QListWidget;
        // The names are UTF-8 literals, so fromUtf8 keeps their letters intact for the later
        // comparisons with announced names.
        for (const char *name : {"Профиль 1", "Профиль 2", "Профиль 3"}) {
            auto *profile = new QListWidgetItem(QString::fromUtf8(name), FList);
            profile->setCheckState(Qt::Unchecked);
        }
        // From here on record receives the list's announcements; otherChangesAreNotAnnounced
        // expects none to have come from this set-up.
        MakeAccessibleCheckList(FList, &record);
        FList->show();
        QVERIFY(QTest::qWaitForWindowActive(FList));
    }

    void cleanup() { delete FList; }

    void itemsAreCheckBoxes()
    {
        // Only row 1 is ticked, so the loop can tell the states apart: only row == 1 should report
        // checked.
        item(1)->setCheckState(Qt::Checked);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(FList);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QAccessibleInterface *profile = list->child(row);
            QVERIFY(profile);
            QCOMPARE(profile->role(), QAccessible::CheckBox);
            QCOMPARE(profile->text(QAccessible::Name), item(row)->text());
            QVERIFY(profile->state().checkable);
            QCOMPARE(bool(profile->state().checked), row == 1);
            QCOMPARE(profile->parent(), list);
            QCOMPARE(list->indexOfChild(profile), row);
            QCOMPARE(list->child(row), profile); // the same item each time
            // visualItemRect is in viewport coordinates, while the accessible rect is in screen
            // coordinates, hence the mapping through the viewport; childAt also takes screen
            // coordinates, so an item's centre must hit that item.
            const QRect rect = FList->visualItemRect(item(row));
            QCOMPARE(profile->rect(),
                     QRect(FList->viewport()->mapToGlobal(rect.topLeft()), rect.size()));
            QCOMPARE(list->childAt(profile->rect().center().x(), profile->rect().center().y()),
                     profile);
        }
    }

    // The item with the keyboard focus is the current one, while the list has the focus.
    void focusedItem()
    {
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(FList);
        FList->setCurrentRow(2);
        FList->setFocus();
        // Focus arrives through events, so the test waits for it before asking the accessible
        // list.
        QTRY_VERIFY(FList->hasFocus());
        QCOMPARE(list->focusChild(), list->child(2));
        QVERIFY(list->child(2)->state().focused);
        QVERIFY(!list->child(1)->state().focused);
    }

    // An assistive technology ticks an item through its action, as Space does.
    void toggleActionTicks()
    {
        QAccessibleActionInterface *action =
            QAccessible::queryAccessibleInterface(FList)->child(0)->actionInterface();
        QVERIFY(action);
        QCOMPARE(action->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
        // The toggle goes through the item's accessible interface, not the widget, and must still
        // give exactly one announcement.
        action->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(item(0)->checkState(), Qt::Checked);
        QCOMPARE(announced.size(), 1);
        QVERIFY(announced[0].checked);
        item(0)->setFlags(item(0)->flags() & ~Qt::ItemIsEnabled);
        action->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(item(0)->checkState(), Qt::Checked); // a disabled item stays as it is
    }

    void spaceAnnouncesTheTick()
    {
        FList->setCurrentRow(2);
        // Space acts on the current row, set to 2 just before; a second press unticks it, so the
        // two announcements name the same item with opposite states.
        QTest::keyClick(FList, Qt::Key_Space);
        QCOMPARE(item(2)->checkState(), Qt::Checked);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced[0].item, QStringLiteral("Профиль 3"));
        QVERIFY(announced[0].checked);

        QTest::keyClick(FList, Qt::Key_Space);
        QCOMPARE(announced.size(), 2);
        QCOMPARE(announced[1].item, QStringLiteral("Профиль 3"));
        QVERIFY(!announced[1].checked);
    }

    void clickOnTheBoxAnnouncesTheTick()
    {
        // The style is asked where it draws the indicator for row 1's rect, given an option that
        // has one, so the click lands on the box itself.
        QStyleOptionViewItem option;
        option.initFrom(FList);
        option.rect = FList->visualItemRect(item(1));
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = FList->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator,
                                                         &option, FList);
        QTest::mouseClick(FList->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(item(1)->checkState(), Qt::Checked);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced[0].item, QStringLiteral("Профиль 2"));
    }

    void programmaticTickIsAnnouncedOnce()
    {
        item(0)->setCheckState(Qt::Checked);
        item(0)->setCheckState(Qt::Checked); // no change, nothing to say
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced[0].item, QStringLiteral("Профиль 1"));
        QVERIFY(announced[0].checked);
    }

    // A new text, a tool tip and a new current row change the item or the list, but no check
    // state.
    void otherChangesAreNotAnnounced()
    {
        item(0)->setText(QStringLiteral("Другой"));
        item(1)->setToolTip(QStringLiteral("подсказка"));
        FList->setCurrentRow(1);
        QVERIFY(announced.isEmpty());
    }
};

QTEST_MAIN(TestAccessibleCheckList)
#include "tst_accessible_check_list.moc"
