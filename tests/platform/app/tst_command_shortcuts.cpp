// CommandShortcuts: an enabled action of the window takes its key from whatever widget of that
// window has the focus (an edit field's Ctrl+A included); a disabled action leaves the key to
// the widget, and a widget of another window keeps its keys.

#include "platform/app/CommandShortcuts.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestCommandShortcuts : public QObject
{
    Q_OBJECT

private:
    QWidget *FWindow = nullptr;
    QLineEdit *FEdit = nullptr;
    QAction *FSelectAll = nullptr; // Ctrl+A, which the edit field uses to select its text

    static bool holdsFocus(QWidget *widget)
    {
        widget->activateWindow();
        widget->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([widget] { return widget->hasFocus(); });
    }

private slots:
    void init()
    {
        FWindow = new QWidget;
        FEdit = new QLineEdit(QStringLiteral("text"), FWindow);
        (new QVBoxLayout(FWindow))->addWidget(FEdit);
        FSelectAll = new QAction(FWindow);
        FSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        FSelectAll->setShortcutContext(Qt::WindowShortcut);
        FWindow->addAction(FSelectAll);
        new CommandShortcuts(FWindow);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow));
        QVERIFY(holdsFocus(FEdit));
        FEdit->deselect();
    }

    void cleanup() { delete FWindow; }

    void keyGoesToTheActionOrToTheField_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("triggered");
        QTest::addColumn<QString>("selected");
        QTest::newRow("enabled action") << true << 1 << QString();
        QTest::newRow("disabled action") << false << 0 << QStringLiteral("text");
    }
    void keyGoesToTheActionOrToTheField()
    {
        QFETCH(bool, enabled);
        QFETCH(int, triggered);
        QFETCH(QString, selected);
        FSelectAll->setEnabled(enabled);
        QSignalSpy spy(FSelectAll, &QAction::triggered);
        QTest::keyClick(FEdit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(spy.size(), triggered);
        QCOMPARE(FEdit->selectedText(), selected);
    }

    // The filter sits on the whole application: another window's widgets keep their keys.
    void anotherWindowKeepsItsKeys()
    {
        QLineEdit other(QStringLiteral("other"));
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(holdsFocus(&other));
        other.deselect();
        QSignalSpy spy(FSelectAll, &QAction::triggered);
        QTest::keyClick(&other, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(other.selectedText(), QStringLiteral("other"));
    }
};

QTEST_MAIN(TestCommandShortcuts)
#include "tst_command_shortcuts.moc"
