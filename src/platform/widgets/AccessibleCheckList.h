#pragma once

#include <QAccessible>

class QListWidget;

// Makes a list of tickable items read as a list of check boxes by assistive technologies (a
// screen reader on the accessibility bus): each item is a check box, named by its text, that
// says whether it is ticked and offers to toggle, and ticking or unticking one, by any means,
// sends its state change. Qt 6.4 shows such items as plain list items: its bridge to the bus
// drops the "checkable" state, and its item views send no state change when a tick changes.
// Follows the list's items as they are; `notify` is where the state changes go (a test
// records them there).
using AccessibilityNotify = void (*)(QAccessibleEvent *event);
void MakeAccessibleCheckList(QListWidget *list,
                             AccessibilityNotify notify = &QAccessible::updateAccessibility);
