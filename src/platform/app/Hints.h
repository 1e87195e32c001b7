#pragma once

#include <QString>

class QAction;
class QWidget;

// A hint is "short|long": the tooltip shows the short part, the status bar the long part.
// A hint without "|" serves as both.
struct HintParts
{
    QString tip;
    QString status;
};

HintParts SplitHint(const QString &hint);

void ApplyHint(QAction *action, const QString &hint);
void ApplyHint(QWidget *widget, const QString &hint);
