#include "platform/core/Exceptions.h"
#include "platform/core/StringTable.h"
#include "platform/io/RegularFile.h"
#include "support/FileNodes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

Q_DECLARE_METATYPE(std::shared_ptr<EStreamError>)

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
        QTest::newRow("mismatch") << 65320
                                  << QStringLiteral("Несовпадение количества элементов!!!");
        QTest::newRow("product") << 65321 << QStringLiteral("Korvel® ZMR Creator");
        QTest::newRow("picture caption") << 65322 << QStringLiteral("Параметры картинки:");
        QTest::newRow("package caption") << 65323 << QStringLiteral("Параметры пакета:");
        QTest::newRow("new package") << 65324 << QStringLiteral("Новый пакет");
        QTest::newRow("question") << 65325
                                  << QStringLiteral("Файл не сохранён.\rСохранить изменения?");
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
        QTest::newRow("create") << EFCreateError(QStringLiteral("/tmp/a %1.zmr")).Message()
                                << QStringLiteral("Cannot create file /tmp/a %1.zmr");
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

    // The file and the reason stand apart from the message, which stays the same text.
    // clang-format off
    void streamErrorsTellFileAndReasonApart_data()
    {
        QTest::addColumn<std::shared_ptr<EStreamError>>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("reason");
        const QString full = SystemErrorText(ENOSPC);
        const QString missing = SystemErrorText(ENOENT);
        QTest::newRow("write, full disk")
            << std::shared_ptr<EStreamError>(new EWriteError("out.zmr", full))
            << "Stream write error" << "out.zmr" << "No space left on device";
        QTest::newRow("write, nothing known")
            << std::shared_ptr<EStreamError>(new EWriteError) << "Stream write error"
            << QString() << QString();
        QTest::newRow("read, file ended early")
            << std::shared_ptr<EStreamError>(new EReadError("p.wlt")) << "Stream read error"
            << "p.wlt" << QString();
        QTest::newRow("create")
            << std::shared_ptr<EStreamError>(new EFCreateError("a/b.zmr", missing))
            << "Cannot create file a/b.zmr" << "a/b.zmr" << "No such file or directory";
        QTest::newRow("open") << std::shared_ptr<EStreamError>(new EFOpenError("картинка.wlt"))
                              << "Cannot open file картинка.wlt" << "картинка.wlt" << QString();
    }
    // clang-format on
    void streamErrorsTellFileAndReasonApart()
    {
        QFETCH(std::shared_ptr<EStreamError>, error);
        QFETCH(QString, message);
        QFETCH(QString, fileName);
        QFETCH(QString, reason);
        QCOMPARE(error->Message(), message);
        QCOMPARE(error->FileName(), fileName);
        QCOMPARE(error->Reason(), reason);
    }

    // A file that is not opened names itself in the message and gives the system's reason
    // apart from it, where the system has one.
    void refusedFileTellsTheReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing" << SystemErrorText(ENOENT);
        QTest::newRow("folder") << "folder" << SystemErrorText(EISDIR);
#ifdef Q_OS_UNIX
        QTest::newRow("FIFO") << "fifo" << QString();
#endif
    }
    void refusedFileTellsTheReason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = dir.filePath(kind);
        if (kind == "folder")
            QVERIFY(QDir().mkdir(name));
#ifdef Q_OS_UNIX
        if (kind == "fifo")
            QCOMPARE(FileNodes::makeNode(FileNodes::Kind::Fifo, name), QString());
#endif
        QFile file;
        try {
            OpenRegularFile(file, name);
            QFAIL("the file was opened");
        } catch (const EFOpenError &error) {
            QCOMPARE(error.Message(), "Cannot open file " + name);
            QCOMPARE(error.FileName(), name);
            QCOMPARE(error.Reason(), reason);
        }
    }

    void whatIsTheMessageInUtf8()
    {
        const EFOpenError error(QStringLiteral("ä.wlt"));
        QCOMPARE(QString::fromUtf8(error.what()), error.Message());
    }
};

QTEST_GUILESS_MAIN(TestPlatformCore)
#include "tst_platform_core.moc"
