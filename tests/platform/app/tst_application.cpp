/*
 * Tests the application layer: how an exception message is reshaped for its box, how a hint splits
 * into tool tip and status text, how guarded handlers and RunGuarded show what they catch and
 * carry on, and that the title signal fires only when the title changes. init installs
 * ScriptedDialogs before each test. The tests then read back the message boxes it records,
 * checking text, caption and flags. main builds a GuardCheckingApplication before running the test
 * object.
 */
#include "platform/app/Application.h"
#include "platform/app/Hints.h"
#include "platform/core/EventFilter.h"
#include "platform/core/Exceptions.h"
#include "support/GuiTestMain.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <memory>

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function, so each test reads the message boxes through the
    // pointer installed for it here.
    void init() { FDialogs = ScriptedDialogs::install(); }

    void exceptionBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The rows show the rule: \r and \r\n both become \n, and a full stop is added unless the
        // text ends in '!', ')' or '.'. For example, "a/" becomes "a/." and "Error 5" becomes
        // "Error 5.", while an empty message stays empty.
        QTest::newRow("package error") << QStringLiteral("TGraphicPack:\rМетод не реализован")
                                       << QStringLiteral("TGraphicPack:\nМетод не реализован.");
        QTest::newRow("ends in !") << QStringLiteral("Ошибка!!!") << QStringLiteral("Ошибка!!!");
        QTest::newRow("ends in )") << QStringLiteral("(x)") << QStringLiteral("(x)");
        QTest::newRow("ends in .") << QStringLiteral("Done.") << QStringLiteral("Done.");
        QTest::newRow("ends in /") << QStringLiteral("a/") << QStringLiteral("a/.");
        QTest::newRow("ends in digit") << QStringLiteral("Error 5") << QStringLiteral("Error 5.");
        QTest::newRow("crlf") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb.");
        QTest::newRow("empty") << QString() << QString();
    }
    void exceptionBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ExceptionBoxText(message), shown);
    }

    void splitHint_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("status");
        // A hint splits at its first '|': the part before it is the tool tip, and the rest,
        // further bars included, is the status text. With no bar, both get the whole hint; "a|b|c"
        // gives "a" and "b|c".
        QTest::newRow("both") << QStringLiteral("Новый пакет|Создать новый пустой пакет")
                              << QStringLiteral("Новый пакет")
                              << QStringLiteral("Создать новый пустой пакет");
        QTest::newRow("no bar") << QStringLiteral("Скрыть/показать панель параметров")
                                << QStringLiteral("Скрыть/показать панель параметров")
                                << QStringLiteral("Скрыть/показать панель параметров");
        QTest::newRow("second bar stays")
            << QStringLiteral("a|b|c") << QStringLiteral("a") << QStringLiteral("b|c");
        QTest::newRow("empty long part")
            << QStringLiteral("a|") << QStringLiteral("a") << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void splitHint()
    {
        QFETCH(QString, hint);
        QFETCH(QString, tip);
        QFETCH(QString, status);
        const HintParts parts = SplitHint(hint);
        QCOMPARE(parts.tip, tip);
        QCOMPARE(parts.status, status);

        QAction action;
        ApplyHint(&action, hint);
        QCOMPARE(action.statusTip(), status);
        // The tool tip is compared only when a tip is expected, so for the empty row the action's
        // tool tip is not checked.
        if (!tip.isEmpty())
            QCOMPARE(action.toolTip(), tip);
    }

    // A handler wired through the guard shows its exception with the default exception
    // handler, titled with the application title, and the program goes on with the next event;
    // nothing passes through Qt's code (the test's application object would fail the test).
    // A filter that raises stops its event.
    void guardedHandlersShowTheirExceptions()
    {
        TApplication::instance()->SetTitle(QStringLiteral("Korvel® ZMR Creator - Новый пакет"));
        QPushButton button;
        int clicks = 0;
        // The count goes up before the throw, so clicks counts handler runs even though each run
        // raises.
        connect(&button, &QPushButton::clicked, this, Guarded([&clicks] {
            ++clicks;
            throw EReadError();
        }));
        EventFilters filters;
        int releases = 0;
        FilterEvents(&button, filters, Guarded([&releases](QObject *, QEvent *event) {
            // The filter passes the first two releases and raises on the third, stopping that
            // release so no clicked signal follows. Hence clicks ends at 2, releases at 3, and
            // three boxes are shown: two from the handler, one from the filter.
            if (event->type() != QEvent::MouseButtonRelease || ++releases < 3)
                return false;
            throw Exception(QStringLiteral("Ошибка"));
        }));
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);

        QCOMPARE(clicks, 2);
        QCOMPARE(releases, 3);
        QCOMPARE(FDialogs->messageBoxes.size(), 3);
        // The first box comes from the clicked handler's EReadError: its message gains a full
        // stop, and its caption is the title set at the start of the test.
        const auto shown = FDialogs->messageBoxes.first();
        QCOMPARE(shown.text, QStringLiteral("Stream read error."));
        QCOMPARE(shown.caption, QStringLiteral("Korvel® ZMR Creator - Новый пакет"));
        QCOMPARE(shown.flags, unsigned(MessageBox::MB_OK | MessageBox::MB_ICONERROR));
        QCOMPARE(FDialogs->messageBoxes.at(2).text, QStringLiteral("Ошибка."));
        // The release the filter stopped left the button pressed: it takes no click.
        QVERIFY(button.isDown());
    }

    // A file or stream error shows its own text as before, then the file (unless the text
    // names it) and the system's reason, each on a line of its own.
    void guardShowsTheFileAndTheReason_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("shown");
        // The int column picks which exception the guarded lambda raises in the switch below. Row
        // 0, for example, throws an EWriteError carrying both a file and a reason, which gives
        // three lines.
        QTest::newRow("write, full disk")
            << 0
            << QStringLiteral("Stream write error.\n/home/u/set1.zmr\nNo space left on device");
        QTest::newRow("open, named in the text")
            << 1 << QStringLiteral("Cannot open file /home/u/a.wlt.\nPermission denied");
        QTest::newRow("create, no reason known")
            << 2 << QStringLiteral("Cannot create file /mnt/ro/set1.zmr.");
        QTest::newRow("read, nothing known") << 3 << QStringLiteral("Stream read error.");
    }
    void guardShowsTheFileAndTheReason()
    {
        QFETCH(int, error);
        QFETCH(QString, shown);
        RunGuarded([error] {
            switch (error) {
            case 0:
                throw EWriteError(QStringLiteral("/home/u/set1.zmr"),
                                  QStringLiteral("No space left on device"));
            case 1:
                throw EFOpenError(QStringLiteral("/home/u/a.wlt"),
                                  QStringLiteral("Permission denied"));
            case 2:
                throw EFCreateError(QStringLiteral("/mnt/ro/set1.zmr"));
            default:
                throw EReadError();
            }
        });
        QCOMPARE(FDialogs->messageBoxes.size(), 1);
        QCOMPARE(FDialogs->messageBoxes.first().text, shown);
    }

    void runGuardedShowsAndContinues()
    {
        bool after = false;
        // std::bad_alloc is shown too, as "Out of memory.", and control returns so the next line
        // runs.
        RunGuarded([] { throw std::bad_alloc(); });
        after = true;
        QVERIFY(after);
        QCOMPARE(FDialogs->messageBoxes.size(), 1);
        QCOMPARE(FDialogs->messageBoxes.first().text, QStringLiteral("Out of memory."));
    }

    void titleChangedOnlyOnChange()
    {
        TApplication *application = TApplication::instance();
        // Setting " " before connecting makes the first SetTitle after the connect a repeat, so
        // only the change to "x" is counted.
        application->SetTitle(QStringLiteral(" "));
        int changes = 0;
        connect(application, &TApplication::titleChanged, this, [&changes] { ++changes; });
        application->SetTitle(QStringLiteral(" "));
        application->SetTitle(QStringLiteral("x"));
        QCOMPARE(changes, 1);
        QCOMPARE(application->Title(), QStringLiteral("x"));
    }

private:
    ScriptedDialogs *FDialogs = nullptr;
};

int main(int argc, char *argv[])
{
    // The application object is built before the test object and lives until qExec returns.
    GuardCheckingApplication application(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
