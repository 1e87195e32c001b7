/*
 * Keeps one process-wide list of forms as guarded pointers, so a destroyed form turns null rather
 * than dangling. Screen::Forms reads the list, and the component search uses it to skip any child
 * that is itself a listed form, together with everything under that child.
 */
#include "platform/app/Forms.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

QList<QPointer<QWidget>> &formList()
{
    static QList<QPointer<QWidget>> forms;
    return forms;
}

bool isForm(const QObject *object)
{
    for (const QPointer<QWidget> &form : formList()) {
        if (form == object)
            return true;
    }
    return false;
}

// Depth first, in creation order; a nested form keeps its components to itself.
QObject *findOwned(const QObject *owner, const QString &name)
{
    for (QObject *child : owner->children()) {
        if (isForm(child))
            continue;
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
        if (QObject *found = findOwned(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

void Screen::AddForm(QWidget *form)
{
    // A null form is ignored, and a form already listed is not added a second time.
    if (form && !isForm(form))
        formList().append(form);
}

QList<QWidget *> Screen::Forms()
{
    QList<QWidget *> forms;
    // Destroyed forms are pruned only here; until then isForm simply never matches their null
    // entries.
    formList().removeAll(nullptr);
    for (const QPointer<QWidget> &form : formList())
        forms.append(form.data());
    return forms;
}

QFont Screen::MenuFont()
{
    return QApplication::font("QMenu");
}

QObject *FindComponent(const QWidget *form, const QString &name)
{
    if (!form || name.isEmpty())
        return nullptr;
    return findOwned(form, name);
}
