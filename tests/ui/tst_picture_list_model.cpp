/*
 * Checks the picture list model that views use to show a package's entries, with no document
 * involved: packs are filled directly with addPicture and handed to rebuild, the model's only way
 * to take in data. Each entry becomes one row of three left-aligned, read-only cells: the picture
 * number as four hex digits, the PIT data as eight hex digits and the data length in decimal. Rows
 * keep what rebuild saw, and a rebuild is one model reset, so later changes to the pack show only
 * after the next rebuild; a null pack empties the model. setRowIcon puts one icon on the first
 * cell of every row, keeps it across rebuilds and announces it with one dataChanged.
 */
#include "support/PatchFixtures.h"
#include "ui/PictureListModel.h"

#include <QAbstractItemModelTester>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

using PatchFixtures::addPicture;

namespace {

// DisplayRole text of every column of one row, so a whole row is compared in one check.
QStringList rowTexts(const PictureListModel &model, int row)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.index(row, column).data(Qt::DisplayRole).toString();
    return texts;
}

// A plain red 16×16 icon; tests compare icons by cacheKey, which matches when the model hands back
// that same icon.
QIcon makeIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

} // namespace

// Each test builds its own pack and model; the class holds no state.
class TestPictureListModel : public QObject
{
    Q_OBJECT

private slots:
    void rowShowsEntry_data();
    void rowShowsEntry();
    void header();
    void rowsFollowEntryOrderWithoutMerging();
    void rowsKeepTheirTextsUntilNextRebuild();
    void rebuildWithoutPackageEmpties();
    void rebuildIsOneReset();
    void cellsAreSelectableButNeverEditable();
    void rowIconShowsInFirstCellOnly();
    void staysConsistentForViews();
};

void TestPictureListModel::rowShowsEntry_data()
{
    QTest::addColumn<int>("picNo");
    QTest::addColumn<std::uint32_t>("pitData");
    QTest::addColumn<int>("dataLength");
    QTest::addColumn<QStringList>("texts");
    // Zeros show the padding: four and eight digits, and length 0 as a bare 0.
    QTest::newRow("zeros") << 0 << std::uint32_t(0) << 0 << QStringList{"0000", "00000000", "0"};
    // The largest 16-bit number, and a value with only its low half set, which shows as FFFF0000.
    QTest::newRow("largest number")
        << 65535 << std::uint32_t(0x0000FFFF) << 273 << QStringList{"FFFF", "FFFF0000", "273"};
    // 2063 is 0x080F; 0x12345678 shows as 56781234, the low half 5678 first, then 1234.
    QTest::newRow("typical") << 2063 << std::uint32_t(0x12345678) << 1000
                             << QStringList{"080F", "56781234", "1000"};
}

void TestPictureListModel::rowShowsEntry()
{
    QFETCH(int, picNo);
    QFETCH(std::uint32_t, pitData);
    QFETCH(int, dataLength);
    QFETCH(QStringList, texts);

    TGraphicPack pack;
    // Fills the pack directly, without a document; only rebuild brings it into the model.
    addPicture(pack, std::uint16_t(picNo), pitData, dataLength);
    PictureListModel model;
    model.rebuild(&pack);

    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(rowTexts(model, 0), texts);
    // The mask drops the vertical bits, so only the horizontal alignment is checked, left in every
    // column.
    for (int column = 0; column < model.columnCount(); ++column) {
        const QVariant alignment = model.index(0, column).data(Qt::TextAlignmentRole);
        QCOMPARE(alignment.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }
}

void TestPictureListModel::header()
{
    PictureListModel model;
    const QStringList titles = {"№ картинки в PIT", "Данные PIT", "Размер"};
    QCOMPARE(model.columnCount(), titles.size());
    for (int section = 0; section < titles.size(); ++section) {
        QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), titles[section]);
        const QVariant alignment = model.headerData(section, Qt::Horizontal, Qt::TextAlignmentRole);
        QCOMPARE(alignment.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }
    QVERIFY(!model.headerData(3, Qt::Horizontal).isValid());
}

void TestPictureListModel::rowsFollowEntryOrderWithoutMerging()
{
    TGraphicPack pack;
    // Two entries share number 0x0010 and the last has the lowest number; rows stay one per entry,
    // in added order, unsorted.
    addPicture(pack, 0x0010, 0x00010002, 1);
    addPicture(pack, 0x0010, 0x00030004, 2);
    addPicture(pack, 0x0005, 0x00050006, 3);
    PictureListModel model;
    model.rebuild(&pack);

    QCOMPARE(model.rowCount(), int(pack.Header.Count));
    QCOMPARE(rowTexts(model, 0), (QStringList{"0010", "00020001", "1"}));
    QCOMPARE(rowTexts(model, 1), (QStringList{"0010", "00040003", "2"}));
    QCOMPARE(rowTexts(model, 2), (QStringList{"0005", "00060005", "3"}));
}

void TestPictureListModel::rowsKeepTheirTextsUntilNextRebuild()
{
    TGraphicPack pack;
    addPicture(pack, 0x0001, 0x11112222, 4);
    PictureListModel model;
    model.rebuild(&pack);

    // The pack changes after the rebuild: entry 0 is renumbered and a second entry added, yet the
    // model still shows the single old row.
    TPictureEntry entry;
    pack.GetItem(0, entry);
    entry.PicNo = 0x0ABC;
    pack.SetItem(0, entry);
    addPicture(pack, 0x0002, 0x33334444, 5);

    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(rowTexts(model, 0), (QStringList{"0001", "22221111", "4"}));

    model.rebuild(&pack);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(rowTexts(model, 0), (QStringList{"0ABC", "22221111", "4"}));
    QCOMPARE(rowTexts(model, 1), (QStringList{"0002", "44443333", "5"}));
}

void TestPictureListModel::rebuildWithoutPackageEmpties()
{
    TGraphicPack pack;
    addPicture(pack, 1, 1, 1);
    addPicture(pack, 2, 2, 2);
    PictureListModel model;
    model.rebuild(&pack);
    QCOMPARE(model.rowCount(), 2);

    model.rebuild(nullptr);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());

    TGraphicPack emptyPack;
    // Rebuilding from a filled pack first shows that an empty pack empties the model rather than
    // leaving old rows.
    model.rebuild(&pack);
    model.rebuild(&emptyPack);
    QCOMPARE(model.rowCount(), 0);
}

void TestPictureListModel::rebuildIsOneReset()
{
    TGraphicPack pack;
    addPicture(pack, 1, 1, 1);
    PictureListModel model;
    model.rebuild(&pack);
    // The second entry arrives after the first rebuild, so the coming rebuild grows the table from
    // one row to two.
    addPicture(pack, 2, 2, 2);

    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.rebuild(&pack);

    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    // No per-row signals accompany the reset, even though the row count grows.
    QCOMPARE(inserted.count() + removed.count() + changed.count(), 0);
    QCOMPARE(model.rowCount(), 2);
}

void TestPictureListModel::cellsAreSelectableButNeverEditable()
{
    TGraphicPack pack;
    addPicture(pack, 0x0123, 0, 1);
    PictureListModel model;
    model.rebuild(&pack);

    for (int column = 0; column < model.columnCount(); ++column) {
        const QModelIndex cell = model.index(0, column);
        const Qt::ItemFlags flags = model.flags(cell);
        QVERIFY(flags.testFlag(Qt::ItemIsSelectable));
        QVERIFY(flags.testFlag(Qt::ItemIsEnabled));
        QVERIFY(!flags.testFlag(Qt::ItemIsEditable));
        // setData refuses every cell, and neither the shown text nor the pack's entry takes the
        // typed value.
        QVERIFY(!model.setData(cell, QStringLiteral("FFFF")));
    }
    QCOMPARE(rowTexts(model, 0).first(), QStringLiteral("0123"));
    TPictureEntry entry;
    pack.GetItem(0, entry);
    QCOMPARE(entry.PicNo, std::uint16_t(0x0123));
}

void TestPictureListModel::rowIconShowsInFirstCellOnly()
{
    TGraphicPack pack;
    addPicture(pack, 1, 1, 1);
    addPicture(pack, 2, 2, 2);
    PictureListModel model;
    model.rebuild(&pack);
    QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QIcon icon = makeIcon();
    model.setRowIcon(icon);

    // Views already showing the rows learn that every first cell has a new image.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].value<QModelIndex>(), model.index(0, 0));
    QCOMPARE(changed[0][1].value<QModelIndex>(), model.index(1, 0));
    QVERIFY(changed[0][2].value<QList<int>>().contains(Qt::DecorationRole));

    // The icon outlives a rebuild and applies to the rebuilt rows, in column 0 only.
    model.rebuild(&pack);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QVariant decoration = model.index(row, 0).data(Qt::DecorationRole);
        QCOMPARE(decoration.value<QIcon>().cacheKey(), icon.cacheKey());
        QVERIFY(!model.index(row, 1).data(Qt::DecorationRole).isValid());
        QVERIFY(!model.index(row, 2).data(Qt::DecorationRole).isValid());
    }
}

void TestPictureListModel::staysConsistentForViews()
{
    PictureListModel model;
    // The tester checks the model's consistency on every signal it emits and reports through
    // QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TGraphicPack pack;
    // The sequence covers an empty pack, two rows, an icon, a null pack, and an icon set while no
    // rows exist.
    model.rebuild(&pack);
    addPicture(pack, 7, 7, 7);
    addPicture(pack, 8, 8, 8);
    model.rebuild(&pack);
    model.setRowIcon(makeIcon());
    model.rebuild(nullptr);
    model.setRowIcon(makeIcon());
    QCOMPARE(model.rowCount(), 0);
}

// Runs with a GUI application, which QPixmap needs.
QTEST_MAIN(TestPictureListModel)
#include "tst_picture_list_model.moc"
