// Memory for imported pictures' data: blocks placed one after the other in large pieces keep
// their bytes apart, across pieces and beside ordinary blocks; a failed read's block is given
// back; a package's copy keeps the blocks its original read from regular files.

#include "package/PictureMemory.h"
#include "package/ZMR.h"
#include "support/FreshFolderTest.h"
#include "support/PatchFixtures.h"

#include <QTest>

#include <cstring>
#include <optional>

using namespace PatchFixtures;

namespace {

// The bytes block `index` of a run is filled with: differing from its neighbours' in every
// position, so that an overlap or a shifted block shows.
QByteArray contentOf(qsizetype index, qint64 size)
{
    return patternData(size, int(index % 251));
}

// A place in memory, compared as an address (QCOMPARE compares two char pointers as C strings).
const void *at(const char *place)
{
    return place;
}

} // namespace

class TestPictureMemory : public FreshFolderTest
{
    Q_OBJECT

private slots:
    void blocksKeepTheirBytes_data();
    void blocksKeepTheirBytes();
    void blockGivenBackIsTakenAgain();
    void piecesOfMemoryThatIsGoneServeAgain();
    void copyOfAPackageKeepsTheBlocksOfItsOriginal();
};

void TestPictureMemory::blocksKeepTheirBytes_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qsizetype>("count");
    // Pieces the memory takes from the system for them (none on systems where every block is an
    // ordinary one).
    QTest::addColumn<std::size_t>("pieces");

    constexpr qint64 placed = PictureMemory::LargestPlaced;
    constexpr std::size_t piece = PictureMemory::PieceSize;
    QTest::addRow("16 KiB, one past a piece")
        << qint64(16 << 10) << qsizetype(piece / (16 << 10) + 1) << std::size_t(2);
    QTest::addRow("odd size, one piece") << qint64(16391) << qsizetype(700) << std::size_t(1);
    QTest::addRow("largest placed, a piece and one")
        << placed << qsizetype(piece / placed + 1) << std::size_t(2);
    QTest::addRow("one byte") << qint64(1) << qsizetype(10) << std::size_t(1);
    QTest::addRow("one past the largest placed: ordinary blocks")
        << placed + 1 << qsizetype(3) << std::size_t(0);
    QTest::addRow("empty: ordinary blocks") << qint64(0) << qsizetype(3) << std::size_t(0);
}

void TestPictureMemory::blocksKeepTheirBytes()
{
    QFETCH(qint64, size);
    QFETCH(qsizetype, count);
    QFETCH(std::size_t, pieces);

    PictureMemory memory;
    std::vector<QByteArray> blocks;
    for (qsizetype i = 0; i < count; ++i) {
        PictureMemory::Block block = memory.take(size);
        QCOMPARE(block.data.size(), size);
        if (size > 0) {
            QCOMPARE(at(block.data.constData()), at(block.target));
            std::memcpy(block.target, contentOf(i, size).constData(), std::size_t(size));
        }
        blocks.push_back(block.data);
    }
    for (qsizetype i = 0; i < count; ++i) {
        if (blocks[std::size_t(i)] != contentOf(i, size))
            QFAIL(qPrintable(QStringLiteral("block %1 does not hold its bytes").arg(i)));
    }
#ifdef Q_OS_LINUX
    QCOMPARE(memory.reservedBytes(), pieces * PictureMemory::PieceSize);
#else
    QCOMPARE(memory.reservedBytes(), std::size_t(0));
    Q_UNUSED(pieces);
#endif
}

void TestPictureMemory::blockGivenBackIsTakenAgain()
{
#ifndef Q_OS_LINUX
    QSKIP("blocks are placed in pieces on Linux only");
#else
    PictureMemory memory;
    const PictureMemory::Block first = memory.take(100);
    const PictureMemory::Block second = memory.take(200);
    QCOMPARE(at(second.target), at(first.target + 100));

    // The last block given back: the next one takes its place.
    memory.giveBack(second.data);
    const PictureMemory::Block third = memory.take(50);
    QCOMPARE(at(third.target), at(second.target));

    // One that is not the last stays where it is, and so does what follows it.
    memory.giveBack(first.data);
    const PictureMemory::Block fourth = memory.take(10);
    QCOMPARE(at(fourth.target), at(third.target + 50));

    // An ordinary block is none of the memory's.
    const PictureMemory::Block large = memory.take(PictureMemory::LargestPlaced + 1);
    memory.giveBack(large.data);
    QCOMPARE(at(memory.take(1).target), at(fourth.target + 10));
#endif
}

void TestPictureMemory::piecesOfMemoryThatIsGoneServeAgain()
{
#ifndef Q_OS_LINUX
    QSKIP("blocks are placed in pieces on Linux only");
#else
    // Two pieces' worth in one memory, then in the next: the same pieces, the last one given
    // back first, and each one's blocks start from its beginning again.
    constexpr qint64 size = PictureMemory::LargestPlaced;
    constexpr qsizetype perPiece = qsizetype(PictureMemory::PieceSize / size);
    std::vector<char *> starts;
    {
        PictureMemory first;
        for (qsizetype i = 0; i < perPiece + 1; ++i) {
            const PictureMemory::Block block = first.take(size);
            if (i % perPiece == 0)
                starts.push_back(block.target);
        }
    }
    PictureMemory second;
    const PictureMemory::Block block = second.take(size);
    QCOMPARE(at(block.target), at(starts[1]));
    std::memset(block.target, 0x5A, std::size_t(size));
    QCOMPARE(block.data, QByteArray(size, '\x5A'));
    for (qsizetype i = 1; i < perPiece; ++i)
        second.take(size);
    QCOMPARE(at(second.take(size).target), at(starts[0]));
#endif
}

void TestPictureMemory::copyOfAPackageKeepsTheBlocksOfItsOriginal()
{
    const QString name = path(QStringLiteral("p.wlt"));
    const QByteArray data = patternData(16 << 10, 7);
    QVERIFY(writeFile(name, patchBytes(12, 34, data)));

    std::optional<TGraphicPack> original(std::in_place);
    original->AddFromRegularFile(name);
    original->AddFromRegularFile(name);
    const TGraphicPack copy = *original;
    original.reset();

    QCOMPARE(copy.Blocks().size(), std::size_t(2));
    QCOMPARE(copy.Blocks()[0], data);
    QCOMPARE(copy.Blocks()[1], data);
    QCOMPARE(copy.Entries()[1].PicNo, quint16(12));
}

QTEST_GUILESS_MAIN(TestPictureMemory)
#include "tst_picture_memory.moc"
