#include "platform/app/FileDrop.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

FileDropTarget::FileDropTarget(QWidget *window, DropHandler handler)
    : QObject(window), FWindow(window), FHandler(std::move(handler))
{
    // Qt hands a drag to the innermost widget under it that takes drops, else to the window.
    window->setAcceptDrops(true);
    qApp->installEventFilter(this);
}

QStringList FileDropTarget::localFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    QStringList files;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}

bool FileDropTarget::isOverWindow(QObject *watched) const
{
    const auto *widget = qobject_cast<const QWidget *>(watched);
    return widget && widget->window() == FWindow;
}

bool FileDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        || !isOverWindow(watched))
        return false;

    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList files = localFiles(drop->mimeData());
    if (files.isEmpty() || QApplication::activeModalWidget()
        || !(drop->possibleActions() & Qt::CopyAction)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // The files are taken after the drop has finished, so that the file manager is not kept
    // waiting while they are read.
    if (type == QEvent::Drop)
        QMetaObject::invokeMethod(
            this, [this, files] { FHandler(files); }, Qt::QueuedConnection);
    return true;
}
