/*
 * Splits at the first "|" only, so any later bar stays in the status text: "Open|Open a file|x"
 * gives tip "Open" and status "Open a file|x".
 */
#include "platform/app/Hints.h"

#include <QAction>
#include <QWidget>

HintParts SplitHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {hint, hint};
    return {hint.left(bar), hint.mid(bar + 1)};
}

void ApplyHint(QAction *action, const QString &hint)
{
    const HintParts parts = SplitHint(hint);
    action->setToolTip(parts.tip);
    action->setStatusTip(parts.status);
}

void ApplyHint(QWidget *widget, const QString &hint)
{
    const HintParts parts = SplitHint(hint);
    widget->setToolTip(parts.tip);
    widget->setStatusTip(parts.status);
}
