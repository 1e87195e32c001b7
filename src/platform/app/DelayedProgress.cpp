#include "platform/app/DelayedProgress.h"

#include <QFontMetrics>
#include <QProgressDialog>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

int ShowDelayMs = 500;
// Each update repaints the dialog and runs the event loop: often enough for a smooth bar and
// a prompt Cancel, seldom enough to cost nothing beside the work.
constexpr int UpdateIntervalMs = 50;
constexpr int Steps = 1000; // the dialog counts in int; totals may pass that range
// Wide enough for a path of some depth, in average characters of the dialog's font.
constexpr int DialogWidthInCharacters = 60;

// The dialog keeps one width, so that a long detail line (a path deep in folders) is elided
// instead of widening it past the screen and its Cancel button with it.
int dialogWidth(const QProgressDialog &dialog)
{
    const int wanted = QFontMetrics(dialog.font()).averageCharWidth() * DialogWidthInCharacters;
    const QScreen *screen = dialog.screen();
    return screen ? std::min(wanted, screen->availableGeometry().width() * 9 / 10) : wanted;
}

} // namespace

DelayedProgress::DelayedProgress(QWidget *window, const QString &title, const QString &cancelText)
    : FDialog(std::make_unique<QProgressDialog>(title, cancelText, 0, Steps, window)), FTitle(title)
{
    FDialog->setWindowModality(Qt::WindowModal);
    FDialog->setMinimumDuration(ShowDelayMs);
    FDialog->setAutoReset(false);
    FDialog->setAutoClose(false);
    FDialog->setValue(0);
    FDialog->setFixedWidth(std::max(dialogWidth(*FDialog), FDialog->sizeHint().width()));
}

DelayedProgress::~DelayedProgress() = default;

bool DelayedProgress::step(qint64 done, qint64 total, const QString &detail)
{
    if (FLastUpdate.isValid() && FLastUpdate.elapsed() < std::min(ShowDelayMs, UpdateIntervalMs))
        return !FDialog->wasCanceled();
    FLastUpdate.start();
    FDialog->setLabelText(FTitle + QLatin1Char('\n') + elidedDetail(detail));
    // A modal progress dialog lets the event loop run here: repaints, and the Cancel button.
    FDialog->setValue(total > 0 ? int(std::clamp<qint64>(done * Steps / total, 0, Steps)) : 0);
    return !FDialog->wasCanceled();
}

QString DelayedProgress::elidedDetail(const QString &detail) const
{
    // The margins the dialog leaves beside its label.
    const auto margin = [this](QStyle::PixelMetric metric) {
        return FDialog->style()->pixelMetric(metric, nullptr, FDialog.get());
    };
    const int textWidth = FDialog->width() - margin(QStyle::PM_LayoutLeftMargin)
                          - margin(QStyle::PM_LayoutRightMargin);
    return QFontMetrics(FDialog->font()).elidedText(detail, Qt::ElideMiddle, textWidth);
}

void DelayedProgress::setShowDelay(int milliseconds)
{
    ShowDelayMs = milliseconds;
}
