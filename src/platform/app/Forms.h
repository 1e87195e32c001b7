#pragma once

#include <QFont>
#include <QList>
#include <QString>

class QObject;
class QWidget;

// The application's forms, in the order they were created, and the lookup of a form's
// components by name.
namespace Screen {

// Adds a form to the end of the list; it leaves the list when it is destroyed.
void AddForm(QWidget *form);
QList<QWidget *> Forms();
// The system's menu font.
QFont MenuFont();

} // namespace Screen

// The first object that `form` owns (its descendants, not those of other forms nested in
// it) whose objectName is `name`, ignoring case; nullptr when there is none.
QObject *FindComponent(const QWidget *form, const QString &name);
