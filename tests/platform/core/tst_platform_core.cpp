#include "platform/core/EventFilter.h"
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

namespace {

// Deletes its one child itself, as a widget deletes its layout: the child's removal is an event
// to this object, sent while it is being destroyed.
class Holder : public QObject
{
public:
    explicit Holder(QObject *parent) : QObject(parent), FInner(new QObject(this)) {}
    ~Holder() override { delete FInner; }

private:
    QObject *FInner;
};

// Records the types of the events it receives.
class Recorder : public QObject
{
public:
    QList<QEvent::Type> received;

protected:
    bool event(QEvent *event) override
    {
        received << event->type();
        return QObject::event(event);
    }
};

// An object whose filters call into it, laid out as the main window is: a child that sends
// events while it goes, the filters a member. `ended` turns true once the object has stopped
// being an Owner (its members gone), and each handler call after that is counted in `late`.
class Owner : public QObject
{
public:
    Owner(bool &ended, int &late) : FEnd{ended}, FHolder(new Holder(this))
    {
        FilterEvents(FHolder, FFilters, [this, &ended, &late](QObject *, QEvent *) {
            if (ended)
                ++late;
            else
                ++FCalls;
            return false;
        });
    }

    QObject *holder() const { return FHolder; }

private:
    struct EndMark
    {
        bool &ended;
        ~EndMark() { ended = true; }
    };
    EndMark FEnd; // declared first: goes last of the members
    Holder *FHolder;
    int FCalls = 0;
    EventFilters FFilters;
};

} // namespace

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
        QTest::newRow("FIFO") << "fifo" << QStringLiteral("Not a regular file");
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

    // The filters go with the object that holds them, before its base class is destroyed: no
    // handler call reaches an object that has stopped being what the handler calls into.
    void filtersEndBeforeTheirOwner()
    {
        bool ended = false;
        int late = 0;
        auto *owner = new Owner(ended, late);
        // A witness that outlives the owner: the holder's events do come after the owner ended.
        EventFilters witness;
        int eventsAfterEnd = 0;
        FilterEvents(owner->holder(), witness, [&ended, &eventsAfterEnd](QObject *, QEvent *) {
            eventsAfterEnd += ended ? 1 : 0;
            return false;
        });
        delete owner;
        QVERIFY(eventsAfterEnd > 0);
        QCOMPARE(late, 0);
    }

    // A handler sees the watched object's events first and stops those it returns true for;
    // a watched object destroyed before the filters leaves them harmless.
    void filterSeesAndStopsEvents()
    {
        QList<QEvent::Type> filtered;
        EventFilters filters;
        auto watched = std::make_unique<Recorder>();
        FilterEvents(watched.get(), filters, [&filtered](QObject *, QEvent *event) {
            filtered << event->type();
            return event->type() == QEvent::User;
        });
        const QEvent::Type passed = QEvent::Type(QEvent::User + 1);
        for (const QEvent::Type type : {QEvent::User, passed}) {
            QEvent event(type);
            QCoreApplication::sendEvent(watched.get(), &event);
        }
        QCOMPARE(filtered, (QList<QEvent::Type>{QEvent::User, passed}));
        QCOMPARE(watched->received, QList<QEvent::Type>{passed});
        watched.reset();
    }

    void whatIsTheMessageInUtf8()
    {
        const EFOpenError error(QStringLiteral("ä.wlt"));
        QCOMPARE(QString::fromUtf8(error.what()), error.Message());
    }
};

QTEST_GUILESS_MAIN(TestPlatformCore)
#include "tst_platform_core.moc"
