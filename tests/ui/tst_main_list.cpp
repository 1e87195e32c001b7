// The picture list in the main window: its settings, rows and the selection event with its
// true/false calls for clicks, arrow keys, Esc, clicks on empty space and rebuilds.

#include "support/MainWindowFixture.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeView>

using namespace MainWindowFixture;

namespace {

// A selection event written as the row and "+" (selected) or "-" (deselected).
using Events = QStringList;

// Turns each recorded emission into text: the first argument is the row and the second whether it
// was selected, so (1, true) becomes "1+" and (1, false) "1-".
Events eventsOf(const QSignalSpy &spy)
{
    Events events;
    for (const QList<QVariant> &arguments : spy)
        events << QString::number(arguments.at(0).toInt())
                      + (arguments.at(1).toBool() ? QLatin1Char('+') : QLatin1Char('-'));
    return events;
}

QTreeView *list()
{
    return FMain->ListViewItemList;
}

// visualRect gives viewport coordinates, which is where the clicks are sent; column 0 is used for
// each row.
QPoint rowCentre(int row)
{
    return list()->visualRect(list()->model()->index(row, 0)).center();
}

// Runs one step of a selection script: "click 1", "key Down", "key Up", "key Escape",
// "click empty", "rebuild", "empty" (a new, empty package, which the list follows).
void runStep(const QString &step)
{
    // A step is a command word and an optional argument split at a space.
    const QStringList words = step.split(QLatin1Char(' '));
    if (words.at(0) == QLatin1String("click")) {
        // "click empty" aims 5 pixels above the viewport's bottom, below the three rows.
        const QPoint at = words.at(1) == QLatin1String("empty")
                              ? QPoint(20, list()->viewport()->height() - 5)
                              : rowCentre(words.at(1).toInt());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
    } else if (words.at(0) == QLatin1String("key")) {
        // Any key word other than "Down" or "Up" is taken as Escape.
        const Qt::Key key = words.at(1) == QLatin1String("Down") ? Qt::Key_Down
                            : words.at(1) == QLatin1String("Up") ? Qt::Key_Up
                                                                 : Qt::Key_Escape;
        QTest::keyClick(list(), key);
    } else if (words.at(0) == QLatin1String("tab")) {
        panel().EditCopyright->setFocus(Qt::TabFocusReason);
        list()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list()->hasFocus());
    } else if (words.at(0) == QLatin1String("empty")) {
        doc().NewPackage();
    } else {
        FMain->RefreshItemList();
    }
}

} // namespace

class TestMainList : public MainWindowTest
{
    Q_OBJECT

protected:
    // Three pictures fill the list before each test, and the list holds the focus so key steps
    // reach it.
    void prepare() override
    {
        // With the values shown: 2063 shows as "080F", the data 0x0E0FB0BA as "B0BA0E0F", and the
        // size as "273".
        addPicture(2063, 0x0E0FB0BA, 273);
        addPicture(0, 0, 0);
        addPicture(65535, 0x0000FFFF, 3);
        list()->setFocus();
        QTRY_VERIFY(list()->hasFocus());
    }

private slots:
    void settings()
    {
        QTreeView *view = list();
        QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!view->isSortingEnabled());
        QVERIFY(!view->rootIsDecorated());
        QCOMPARE(view->frameShape(), QFrame::NoFrame);
        // The list's background uses the application's Midlight colour.
        QCOMPARE(view->palette().color(QPalette::Base),
                 QApplication::palette().color(QPalette::Midlight));

        QHeaderView *header = view->header();
        QCOMPARE(header->count(), 3);
        const QStringList titles = {QStringLiteral("№ картинки в PIT"),
                                    QStringLiteral("Данные PIT"), QStringLiteral("Размер")};
        // Fixed widths in pixels for the three columns, left to right.
        const QList<int> widths = {105, 75, 65};
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(),
                     titles.at(column));
            QCOMPARE(header->sectionSize(column), widths.at(column));
        }
    }

    void rowTexts()
    {
        const QAbstractItemModel *model = list()->model();
        QCOMPARE(model->rowCount(), 3);
        // Numbers appear as four hex digits, data as eight with its two 16-bit halves swapped
        // (0x0000FFFF shows as "FFFF0000"), and sizes in decimal.
        const QStringList expected = {QStringLiteral("080F"),     QStringLiteral("B0BA0E0F"),
                                      QStringLiteral("273"),      QStringLiteral("0000"),
                                      QStringLiteral("00000000"), QStringLiteral("0"),
                                      QStringLiteral("FFFF"),     QStringLiteral("FFFF0000"),
                                      QStringLiteral("3")};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                QCOMPARE(model->index(row, column).data().toString(),
                         expected.at(row * 3 + column));
            // Each row carries an icon in its first column.
            QVERIFY(!model->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        }
    }

    // A click on a column header sorts nothing and selects nothing.
    void headerClickDoesNothing()
    {
        QSignalSpy events(FMain, &TFMain::pictureSelectionChanged);
        QHeaderView *header = list()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        // The first row keeps its place, so the click sorted nothing.
        QCOMPARE(list()->model()->index(0, 0).data().toString(), QStringLiteral("080F"));
        QCOMPARE(events.size(), 0);
    }

    void selectionEvents_data()
    {
        // Each row gives a script of steps, the expected events in order and the row selected at
        // the end, -1 for none.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<Events>("events");
        QTest::addColumn<int>("selectedAfter");

        QTest::newRow("click a row") << QStringList{"click 1"} << Events{"1+"} << 1;
        // Moving the selection reports the old row's deselection before the new row's selection.
        QTest::newRow("click another row")
            << QStringList{"click 1", "click 2"} << Events{"1+", "1-", "2+"} << 2;
        // Clicking the selected row again reports nothing.
        QTest::newRow("click the selected row again")
            << QStringList{"click 1", "click 1"} << Events{"1+"} << 1;
        QTest::newRow("arrow keys") << QStringList{"click 0", "key Down", "key Down", "key Up"}
                                    << Events{"0+", "0-", "1+", "1-", "2+", "2-", "1+"} << 1;
        // With no current row, the first Down selects row 0 rather than moving past it.
        QTest::newRow("first arrow key after Tab selects the first row")
            << QStringList{"tab in", "key Down"} << Events{"0+"} << 0;
        // Esc clears the selection but keeps the current row, so Down goes on to row 2.
        QTest::newRow("arrow key after Esc moves on from the row left")
            << QStringList{"click 1", "key Escape", "key Down"} << Events{"1+", "1-", "2+"} << 2;
        QTest::newRow("arrow key after a rebuild moves on from the row that was current")
            << QStringList{"click 1", "rebuild", "key Down"} << Events{"1+", "1-", "2+"} << 2;
        // After the list is emptied, Down has nowhere to go and reports nothing.
        QTest::newRow("arrow key after a rebuild emptied the list")
            << QStringList{"click 2", "empty", "key Down"} << Events{"2+", "2-"} << -1;
        QTest::newRow("Esc") << QStringList{"click 2", "key Escape"} << Events{"2+", "2-"} << -1;
        QTest::newRow("Esc with nothing selected") << QStringList{"key Escape"} << Events{} << -1;
        QTest::newRow("click on empty space")
            << QStringList{"click 0", "click empty"} << Events{"0+", "0-"} << -1;
        QTest::newRow("rebuild with a selected row")
            << QStringList{"click 1", "rebuild"} << Events{"1+", "1-"} << -1;
        QTest::newRow("rebuild with nothing selected") << QStringList{"rebuild"} << Events{} << -1;
        QTest::newRow("select after a rebuild")
            << QStringList{"click 2", "rebuild", "click 0"} << Events{"2+", "2-", "0+"} << 0;
    }
    void selectionEvents()
    {
        QFETCH(QStringList, steps);
        QFETCH(Events, events);
        QFETCH(int, selectedAfter);

        QSignalSpy spy(FMain, &TFMain::pictureSelectionChanged);
        for (const QString &step : steps)
            runStep(step);
        QCOMPARE(eventsOf(spy), events);
        // selectedRow() gives -1 when nothing is selected.
        QCOMPARE(FMain->ListViewItemList->selectedRow(), selectedAfter);
    }

    // A rebuild of an emptied package reports the lost selection once and leaves no rows.
    void rebuildOfAnEmptyPackage()
    {
        // The spy starts after the click, so only events from the new package are recorded.
        runStep(QStringLiteral("click 2"));
        QSignalSpy spy(FMain, &TFMain::pictureSelectionChanged);
        doc().NewPackage();
        // One deselection of row 2 and no further events when the package is replaced.
        QCOMPARE(eventsOf(spy), Events{"2-"});
        QCOMPARE(list()->model()->rowCount(), 0);
    }
};

ZMR_MAIN_WINDOW_TEST_MAIN(TestMainList)
#include "tst_main_list.moc"
