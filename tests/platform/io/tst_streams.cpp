// Reading a stream to its end under a limit: what arrives, where reading stops, and how much
// memory the buffer takes, also for a source that never ends.

#include "platform/core/Exceptions.h"
#include "platform/io/Streams.h"

#include <QByteArray>
#include <QIODevice>
#include <QTest>

#include <algorithm>
#include <limits>

namespace {

// A pipe-like source of `length` bytes (or endless when negative) that delivers at most
// `chunk` bytes per read, as a pipe does, and counts what it delivered.
class CountingSource : public QIODevice
{
public:
    CountingSource(qint64 length, qint64 chunk) : FLength(length), FChunk(chunk) {}

    bool isSequential() const override { return true; }
    qint64 delivered() const { return FDelivered; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 length = std::min(maxSize, FChunk);
        if (FLength >= 0)
            length = std::min(length, FLength - FDelivered);
        for (qint64 i = 0; i < length; ++i)
            data[i] = char((FDelivered + i) * 31 + 7);
        FDelivered += length;
        return length;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 FLength;
    qint64 FChunk;
    qint64 FDelivered = 0;
};

QByteArray expectedBytes(qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char(i * 31 + 7);
    return bytes;
}

} // namespace

class TestStreams : public QObject
{
    Q_OBJECT

private slots:
    void readToEndStopsPastTheLimit_data();
    void readToEndStopsPastTheLimit();
    void readFailureIsAReadError();
};

void TestStreams::readToEndStopsPastTheLimit_data()
{
    QTest::addColumn<qint64>("length"); // negative: never ends
    QTest::addColumn<qint64>("chunk");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("fits");

    QTest::newRow("empty") << qint64(0) << qint64(4096) << qint64(1000) << true;
    QTest::newRow("well under the limit") << qint64(300) << qint64(7) << qint64(1000000) << true;
    QTest::newRow("exactly the limit") << qint64(200000) << qint64(4096) << qint64(200000) << true;
    QTest::newRow("one byte past the limit")
        << qint64(200001) << qint64(4096) << qint64(200000) << false;
    QTest::newRow("never ends") << qint64(-1) << qint64(65536) << qint64(300000) << false;
    QTest::newRow("never ends, one byte at a time")
        << qint64(-1) << qint64(1) << qint64(70000) << false;
    QTest::newRow("limit of nothing, empty") << qint64(0) << qint64(1) << qint64(0) << true;
    QTest::newRow("limit of nothing, one byte") << qint64(1) << qint64(1) << qint64(0) << false;
}

void TestStreams::readToEndStopsPastTheLimit()
{
    QFETCH(qint64, length);
    QFETCH(qint64, chunk);
    QFETCH(qint64, limit);
    QFETCH(bool, fits);

    CountingSource source(length, chunk);
    QVERIFY(source.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QByteArray target("what was there before");
    QCOMPARE(ReadToEnd(source, target, limit), fits);

    if (fits) {
        QVERIFY(target == expectedBytes(length));
        QCOMPARE(source.delivered(), length);
    } else {
        // Reading stopped at the first byte past the limit, and the buffer never grew past it.
        QCOMPARE(source.delivered(), limit + 1);
        QCOMPARE(target.size(), limit);
        QVERIFY(target == expectedBytes(limit));
    }
    QVERIFY2(target.capacity() <= limit, "the buffer grew past the limit");
}

void TestStreams::readFailureIsAReadError()
{
    class FailingSource : public QIODevice
    {
    public:
        bool isSequential() const override { return true; }

    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *, qint64) override { return -1; }
    } source;
    QVERIFY(source.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QByteArray target;
    QVERIFY_THROWS_EXCEPTION(EReadError, ReadToEnd(source, target, 1000));
}

QTEST_GUILESS_MAIN(TestStreams)
#include "tst_streams.moc"
