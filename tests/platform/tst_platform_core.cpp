/*
 * Checks LoadStr against a fixed set of ids and texts. It also checks the messages of the platform
 * exception classes, and that what() returns the message as UTF-8.
 */
#include "Exceptions.h"
#include "StringTable.h"

#include <QTest>

class TestPlatformCore : public QObject
{
    Q_OBJECT

private slots:
    void stringTable_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("prefix") << 65317 << QStringLiteral("TGraphicPack:");
        QTest::newRow("not implemented") << 65318 << QStringLiteral("Метод не реализован");
        QTest::newRow("range") << 65319 << QStringLiteral("Выход индекса за границы диапазона");
        QTest::newRow("mismatch") << 65320 << QStringLiteral("Несовпадение количества элементов!!!");
        QTest::newRow("product") << 65321 << QStringLiteral("Korvel® ZMR Creator");
        QTest::newRow("picture caption") << 65322 << QStringLiteral("Параметры картинки:");
        QTest::newRow("package caption") << 65323 << QStringLiteral("Параметры пакета:");
        QTest::newRow("new package") << 65324 << QStringLiteral("Новый пакет");
        // The stored text uses a bare \r as its line separator, and it must come back unchanged.
        QTest::newRow("question") << 65325 << QStringLiteral("Файл не сохранён.\rСохранить изменения?");
        // An id below the listed ones has no entry, and LoadStr must return an empty QString
        // rather than throw.
        QTest::newRow("missing") << 65316 << QString();
    }
    void stringTable()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        QCOMPARE(LoadStr(id), text);
    }

    void exceptionMessages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // The %1 in the file name must appear as written, so the name must not pass through a
        // second placeholder substitution.
        QTest::newRow("create") << EFCreateError(QStringLiteral("/tmp/a %1.zmr")).Message()
                                << QStringLiteral("Cannot create file /tmp/a %1.zmr");
        // A non-ASCII file name must pass through the message unchanged.
        QTest::newRow("open") << EFOpenError(QStringLiteral("картинка.wlt")).Message()
                              << QStringLiteral("Cannot open file картинка.wlt");
        QTest::newRow("read") << EReadError().Message() << QStringLiteral("Stream read error");
        QTest::newRow("write") << EWriteError().Message() << QStringLiteral("Stream write error");
        QTest::newRow("convert") << EConvertError(QStringLiteral("12a")).Message()
                                 << QStringLiteral("'12a' is not a valid integer value");
    }
    void exceptionMessages()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(message, expected);
    }

    void whatIsTheMessageInUtf8()
    {
        const EFOpenError error(QStringLiteral("ä.wlt"));
        // what() returns bytes, so decoding them as UTF-8 must give back Message(); the ä in the
        // name makes a wrong encoding show.
        QCOMPARE(QString::fromUtf8(error.what()), error.Message());
    }
};

QTEST_GUILESS_MAIN(TestPlatformCore)
#include "tst_platform_core.moc"
