#pragma once

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// Progress of long work done on the GUI thread, in steps: a dialog modal to `window`, with a
// Cancel button, that shows only when the work runs longer than about half a second. Each
// step lets the window repaint; the window takes no other input meanwhile.
class DelayedProgress
{
public:
    DelayedProgress(QWidget *window, const QString &title, const QString &cancelText);
    ~DelayedProgress();
    DelayedProgress(const DelayedProgress &) = delete;
    DelayedProgress &operator=(const DelayedProgress &) = delete;

    // Reports `done` of `total` with a line about the current step, elided in the middle to the
    // dialog's width; false once the user has cancelled.
    bool step(qint64 done, qint64 total, const QString &detail);

    // How long work runs before its dialog shows; tests make it show at once.
    static void setShowDelay(int milliseconds);

private:
    QString elidedDetail(const QString &detail) const;

    std::unique_ptr<QProgressDialog> FDialog;
    QString FTitle;
    QElapsedTimer FLastUpdate;
};
