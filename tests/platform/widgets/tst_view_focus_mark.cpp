// ViewFocusMark: an item view with the keyboard focus and no current item shows the style's
// focus rectangle along its viewport, empty or not; without the focus, or with a current item
// (which Qt marks itself), it shows none.

#include "platform/widgets/ViewFocusMark.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

class TestViewFocusMark : public QObject
{
    Q_OBJECT

private:
    QWidget *FWindow = nullptr;
    QTreeView *FView = nullptr;
    QLineEdit *FOther = nullptr;
    QStandardItemModel *FModel = nullptr;
    ViewFocusMark *FMark = nullptr;

    QImage viewport() const { return FView->viewport()->grab().toImage(); }

    // The viewport's bottom edge, below any row, where only the mark can differ.
    QImage bottomEdge() const
    {
        const QImage image = viewport();
        return image.copy(0, image.height() - 3, image.width(), 3);
    }

private slots:
    // The program's style, whose focus rectangle is a dotted frame.
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    }

    void init()
    {
        FWindow = new QWidget;
        auto *layout = new QVBoxLayout(FWindow);
        FView = new QTreeView;
        FOther = new QLineEdit;
        layout->addWidget(FView);
        layout->addWidget(FOther);
        FModel = new QStandardItemModel(0, 1, FView);
        FView->setModel(FModel);
        FMark = new ViewFocusMark(FView);
        FWindow->resize(200, 200);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow));
        FOther->setFocus(Qt::TabFocusReason);
    }

    void cleanup() { delete FWindow; }

    void coversTheViewport()
    {
        QCOMPARE(FMark->parentWidget(), FView->viewport());
        QTRY_COMPARE(FMark->geometry(), FView->viewport()->rect());
        FWindow->resize(300, 260);
        QTRY_COMPARE(FMark->geometry(), FView->viewport()->rect());
        QVERIFY(FMark->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void emptyListShowsItsFocus()
    {
        const QImage unfocused = viewport();
        QVERIFY(!FMark->isMarking());
        FView->setFocus(Qt::TabFocusReason);
        QVERIFY(FMark->isMarking());
        QTRY_VERIFY(viewport() != unfocused);
        FOther->setFocus(Qt::TabFocusReason);
        QVERIFY(!FMark->isMarking());
        QTRY_COMPARE(viewport(), unfocused);
    }

    // With rows, Qt makes the first one current as the view takes the focus, and marks it;
    // the viewport's mark goes once a row is current and comes back when none is.
    void listWithRowsLeavesTheMarkToTheCurrentRow()
    {
        for (const char *text : {"a", "b"})
            FModel->appendRow(new QStandardItem(QString::fromLatin1(text)));
        const QImage unfocusedEdge = bottomEdge();
        FView->setFocus(Qt::TabFocusReason);
        QVERIFY(FView->currentIndex().isValid());
        QVERIFY(!FMark->isMarking());
        QTRY_COMPARE(bottomEdge(), unfocusedEdge);

        FView->selectionModel()->clearCurrentIndex();
        QVERIFY(FMark->isMarking());
        QTRY_VERIFY(bottomEdge() != unfocusedEdge);

        FView->setCurrentIndex(FModel->index(1, 0));
        QTRY_COMPARE(bottomEdge(), unfocusedEdge);
    }

    void emptiedListShowsItsFocus()
    {
        FModel->appendRow(new QStandardItem(QStringLiteral("a")));
        const QImage unfocusedEdge = bottomEdge();
        FView->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(bottomEdge(), unfocusedEdge);
        FModel->clear();
        QVERIFY(FMark->isMarking());
        QTRY_VERIFY(bottomEdge() != unfocusedEdge);
    }
};

QTEST_MAIN(TestViewFocusMark)
#include "tst_view_focus_mark.moc"
