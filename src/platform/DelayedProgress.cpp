#include "DelayedProgress.h"

#include <QProgressDialog>

#include <algorithm>

namespace {

int ShowDelayMs = 500;
// Each update repaints the dialog and runs the event loop: often enough for a smooth bar and
// a prompt Cancel, seldom enough to cost nothing beside the work.
constexpr int UpdateIntervalMs = 50;
constexpr int Steps = 1000;  // the dialog counts in int; totals may pass that range

} // namespace

DelayedProgress::DelayedProgress(QWidget *window, const QString &title, const QString &cancelText)
    : FDialog(std::make_unique<QProgressDialog>(title, cancelText, 0, Steps, window)), FTitle(title)
{
    FDialog->setWindowModality(Qt::WindowModal);
    FDialog->setMinimumDuration(ShowDelayMs);
    FDialog->setAutoReset(false);
    FDialog->setAutoClose(false);
    FDialog->setValue(0);
}

DelayedProgress::~DelayedProgress() = default;

bool DelayedProgress::step(qint64 done, qint64 total, const QString &detail)
{
    if (FLastUpdate.isValid() && FLastUpdate.elapsed() < std::min(ShowDelayMs, UpdateIntervalMs))
        return !FDialog->wasCanceled();
    FLastUpdate.start();
    FDialog->setLabelText(FTitle + QLatin1Char('\n') + detail);
    // A modal progress dialog lets the event loop run here: repaints, and the Cancel button.
    FDialog->setValue(total > 0 ? int(std::clamp<qint64>(done * Steps / total, 0, Steps)) : 0);
    return !FDialog->wasCanceled();
}

void DelayedProgress::setShowDelay(int milliseconds)
{
    ShowDelayMs = milliseconds;
}
