#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

// Lets a window take files dropped onto it from a file manager, wherever they land in it
// (edit fields included, which would otherwise take the files' names as text). A drag is
// taken when it carries local files and nothing else, and as a copy, never as a move; it
// shows the no-drop cursor otherwise, and also while a modal dialog or message box is open.
// The dropped files reach the handler, in the drop's order, once the drop has finished.
class FileDropTarget : public QObject
{
    Q_OBJECT

public:
    using DropHandler = std::function<void(const QStringList &files)>;
    FileDropTarget(QWidget *window, DropHandler handler);

    // The local files a drag carries, in its order; empty when it carries anything else.
    static QStringList localFiles(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOverWindow(QObject *watched) const;

    QWidget *FWindow;
    DropHandler FHandler;
};
