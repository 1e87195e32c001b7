// Exit events of FocusExitWatcher: which fire for a move of the focus, in which order, and
// that leaving the window, a visit of the menu bar and the window's own focus moves fire
// nothing. Also the two edit behaviours the exit events depend on: SpinEdit's bounds on
// leaving, and CodePageValidator's refusal of characters.

#include "platform/app/Application.h"
#include "platform/app/FocusExit.h"
#include "platform/core/Exceptions.h"
#include "platform/widgets/CodePageValidator.h"
#include "platform/widgets/SpinEdit.h"
#include "support/GuiTestMain.h"
#include "support/ScriptedDialogs.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A window: group A holds edits a1 and a2, group B holds edit b1 and spin edit spin; edit c
// stands outside both; a menu bar on top. Watched: a1, group A, b1, group B.
struct Window
{
    QMainWindow window;
    QGroupBox *groupA = nullptr;
    QGroupBox *groupB = nullptr;
    QLineEdit *a1 = nullptr;
    QLineEdit *a2 = nullptr;
    QLineEdit *b1 = nullptr;
    SpinEdit *spin = nullptr;
    QLineEdit *c = nullptr;
    FocusExitWatcher *watcher = nullptr;
    QStringList exits;

    Window()
    {
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
        auto *client = named<QWidget>("client");
        auto *layout = new QVBoxLayout(client);
        groupA = new QGroupBox(QStringLiteral("A"));
        groupA->setObjectName(QStringLiteral("groupA"));
        auto *layoutA = new QVBoxLayout(groupA);
        layoutA->addWidget(a1 = named<QLineEdit>("a1"));
        layoutA->addWidget(a2 = named<QLineEdit>("a2"));
        groupB = new QGroupBox(QStringLiteral("B"));
        auto *layoutB = new QVBoxLayout(groupB);
        layoutB->addWidget(b1 = named<QLineEdit>("b1"));
        layoutB->addWidget(spin = named<SpinEdit>("spin"));
        spin->setRange(0, 255);
        layout->addWidget(groupA);
        layout->addWidget(groupB);
        layout->addWidget(c = named<QLineEdit>("c"));
        window.setCentralWidget(client);

        watcher = new FocusExitWatcher(&window);
        watch(a1, "a1");
        watch(groupA, "A");
        watch(b1, "b1");
        watch(groupB, "B");
    }

    template <typename Widget>
    static Widget *named(const char *name)
    {
        auto *widget = new Widget;
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }

    void watch(QWidget *widget, const char *name)
    {
        watcher->addExitHandler(widget, [this, name] { exits << QString::fromLatin1(name); });
    }

    QWidget *widget(const QString &name) { return window.findChild<QWidget *>(name); }

    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// Types each character as one key press, also those that QTest::keyClicks does not take.
void typeText(QWidget *widget, const QString &text)
{
    for (const char32_t character : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString::fromUcs4(&character, 1),
                            Qt::NoModifier);
}

bool focusTo(QWidget *widget, Qt::FocusReason reason = Qt::TabFocusReason)
{
    widget->setFocus(reason);
    return QTest::qWaitFor([widget] { return widget->hasFocus(); });
}

} // namespace

class TestFocusExit : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FDialogs = ScriptedDialogs::install();
        FWindow = std::make_unique<Window>();
        QVERIFY(FWindow->show());
    }
    void cleanup() { FWindow.reset(); }

    // clang-format off
    void exits_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("exits");
        QTest::newRow("within a group") << "a1" << "a2" << QStringList{"a1"};
        QTest::newRow("into the group's other control, unwatched") << "a2" << "a1" << QStringList{};
        QTest::newRow("out of the group") << "a1" << "c" << QStringList{"a1", "A"};
        QTest::newRow("from group to group") << "a1" << "b1" << QStringList{"a1", "A"};
        QTest::newRow("unwatched control, group watched") << "a2" << "c" << QStringList{"A"};
        QTest::newRow("inner spin edit") << "spin" << "b1" << QStringList{};
        QTest::newRow("control and group, innermost first") << "b1" << "a2" << QStringList{"b1", "B"};
        QTest::newRow("from outside") << "c" << "a1" << QStringList{};
    }
    // clang-format on
    void exits()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, exits);
        QVERIFY(focusTo(FWindow->widget(from)));
        FWindow->exits.clear();
        QVERIFY(focusTo(FWindow->widget(to)));
        QCOMPARE(FWindow->exits, exits);
    }

    // The stores of an edit in progress: the exits the focus would pass on its way to a
    // container that holds it, innermost first, while the focus stays where it is.
    // clang-format off
    void exitsTowardsAContainer_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("exits");
        QTest::newRow("to its group") << "a1" << "groupA" << QStringList{"a1"};
        QTest::newRow("to the window's client") << "a1" << "client" << QStringList{"a1", "A"};
        QTest::newRow("unwatched control") << "a2" << "groupA" << QStringList{};
        QTest::newRow("to the control itself") << "b1" << "b1" << QStringList{};
        QTest::newRow("focus outside the container") << "c" << "groupA" << QStringList{};
    }
    // clang-format on
    void exitsTowardsAContainer()
    {
        QFETCH(QString, focused);
        QFETCH(QString, container);
        QFETCH(QStringList, exits);
        QVERIFY(focusTo(FWindow->widget(focused)));
        FWindow->exits.clear();
        FWindow->watcher->runExitsTowards(FWindow->widget(container));
        QCOMPARE(FWindow->exits, exits);
        QVERIFY(FWindow->widget(focused)->hasFocus());
    }

    // What a handler raises reaches the caller, and the handlers after it do not run.
    void exitsTowardsAContainerRaise()
    {
        FWindow->watcher->addExitHandler(FWindow->a1,
                                         [] { throw Exception(QStringLiteral("bad")); });
        QVERIFY(focusTo(FWindow->a1));
        FWindow->exits.clear();
        QVERIFY_THROWS_EXCEPTION(Exception,
                                 FWindow->watcher->runExitsTowards(FWindow->widget("client")));
        QCOMPARE(FWindow->exits, QStringList{"a1"});
        QVERIFY(FDialogs->messageBoxes.isEmpty());
    }

    // The real ways of moving the focus: the Tab key and a mouse click.
    void tabAndClick()
    {
        QVERIFY(focusTo(FWindow->a1));
        QTest::keyClick(FWindow->a1, Qt::Key_Tab);
        QTRY_VERIFY(FWindow->a2->hasFocus());
        QCOMPARE(FWindow->exits, QStringList{"a1"});
        QTest::mouseClick(FWindow->c, Qt::LeftButton);
        QTRY_VERIFY(FWindow->c->hasFocus());
        QCOMPARE(FWindow->exits, (QStringList{"a1", "A"}));
    }

    void otherWindowAndBack()
    {
        QVERIFY(focusTo(FWindow->a1));
        QWidget other;
        auto *otherEdit = new QLineEdit(&other);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(focusTo(otherEdit));
        FWindow->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&FWindow->window));
        QTRY_VERIFY(FWindow->a1->hasFocus());
        QCOMPARE(FWindow->exits, QStringList{});
        // The control left for the other window is left when the focus moves on in this one.
        QVERIFY(focusTo(FWindow->c));
        QCOMPARE(FWindow->exits, (QStringList{"a1", "A"}));
    }

    void menuBarVisit()
    {
        QVERIFY(focusTo(FWindow->a1));
        QWidget *menuBar = FWindow->window.menuBar();
        QVERIFY(focusTo(menuBar, Qt::MenuBarFocusReason));
        QVERIFY(focusTo(FWindow->a1, Qt::MenuBarFocusReason));
        QCOMPARE(FWindow->exits, QStringList{});
        // Through the menu bar to another control: the control left before is left now.
        QVERIFY(focusTo(menuBar, Qt::MenuBarFocusReason));
        QVERIFY(focusTo(FWindow->b1));
        QCOMPARE(FWindow->exits, (QStringList{"a1", "A"}));
    }

    void alternateKeyOpensMenuWithoutExit()
    {
        QVERIFY(focusTo(FWindow->a1));
        QTest::keyClick(FWindow->a1, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QVERIFY(qobject_cast<QMenuBar *>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(FWindow->a1->hasFocus());
        QCOMPARE(FWindow->exits, QStringList{});
    }

    void blockedMovesFireNothing()
    {
        QVERIFY(focusTo(FWindow->a1));
        {
            const FocusExitWatcher::Blocker blocker(*FWindow->watcher);
            FWindow->groupA->hide(); // Qt moves the focus on
            QVERIFY(!FWindow->a1->hasFocus());
        }
        QCOMPARE(FWindow->exits, QStringList{});
        // What the focus left while blocked is not left again later.
        FWindow->exits.clear();
        QWidget *now = QApplication::focusWidget();
        QVERIFY(focusTo(now == FWindow->c ? static_cast<QWidget *>(FWindow->b1) : FWindow->c));
        QVERIFY(!FWindow->exits.contains(QStringLiteral("a1")));
    }

    // A failing handler shows its error; the exits around it still run.
    void failingHandler()
    {
        FWindow->watcher->addExitHandler(FWindow->a1,
                                         [] { throw Exception(QStringLiteral("no")); });
        QVERIFY(focusTo(FWindow->a1));
        QVERIFY(focusTo(FWindow->c));
        QCOMPARE(FWindow->exits, (QStringList{"a1", "A"}));
        QCOMPARE(FDialogs->messageBoxes.size(), 1);
        QCOMPARE(FDialogs->messageBoxes.at(0).text, QStringLiteral("no."));
    }

    // The spin edit has its bounds applied before the exit event of its group sees its value.
    void spinEditBoundsBeforeExit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("in range") << "12" << 12 << "12";
        QTest::newRow("above") << "300" << 255 << "255";
        QTest::newRow("far above") << "99999999999999999999999" << 255 << "255";
        QTest::newRow("below") << "-5" << 0 << "0";
        QTest::newRow("plus") << "+7" << 7 << "7";
        QTest::newRow("empty") << "" << 0 << "0";
        QTest::newRow("sign alone") << "-" << 0 << "0";
        QTest::newRow("letters refused") << "1a2" << 12 << "12";
    }
    void spinEditBoundsBeforeExit()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        QFETCH(QString, shown);
        SpinEdit *spin = FWindow->spin;
        spin->setValue(77);
        QString seenText;
        int seenValue = -1;
        FWindow->watcher->addExitHandler(FWindow->groupB, [&] {
            seenText = spin->text();
            seenValue = spin->value();
        });
        QVERIFY(focusTo(spin));
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, typed);
        QVERIFY(focusTo(FWindow->c));
        QCOMPARE(seenValue, value);
        QCOMPARE(seenText, shown);
        QCOMPARE(spin->text(), shown);
    }

    void spinEditArrowsStayInRange()
    {
        SpinEdit *spin = FWindow->spin;
        spin->setValue(255);
        QVERIFY(focusTo(spin));
        QTest::keyClick(spin, Qt::Key_Up);
        QCOMPARE(spin->value(), 255);
        spin->setValue(0);
        QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(spin->value(), 0);
    }

    void codePage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("Latin and Cyrillic") << QStringLiteral("ab Жё") << QStringLiteral("ab Жё");
        QTest::newRow("signs of the code page") << QStringLiteral("®€№") << QStringLiteral("®€№");
        QTest::newRow("umlaut refused") << QStringLiteral("aäb") << QStringLiteral("ab");
        QTest::newRow("CJK refused") << QStringLiteral("中x") << QStringLiteral("x");
        QTest::newRow("outside the BMP refused") << QStringLiteral("a😀b") << QStringLiteral("ab");
        QTest::newRow("C1 control refused") << QStringLiteral("a\u0098b") << QStringLiteral("ab");
    }
    void codePage()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QLineEdit *edit = FWindow->c;
        edit->setValidator(new CodePageValidator("windows-1251", edit));
        QVERIFY(focusTo(edit));
        typeText(edit, typed);
        QCOMPARE(edit->text(), kept);
    }

    void codePagePasteRefusedWhole()
    {
        CodePageValidator validator("windows-1251");
        int position = 0;
        QString fits = QStringLiteral("Korvel® ZMR File");
        QString refused = QStringLiteral("Korvel® ZMR Filä");
        QCOMPARE(validator.validate(fits, position), QValidator::Acceptable);
        QCOMPARE(validator.validate(refused, position), QValidator::Invalid);
        QCOMPARE(refused, QStringLiteral("Korvel® ZMR Filä"));
    }

private:
    ScriptedDialogs *FDialogs = nullptr;
    std::unique_ptr<Window> FWindow;
};

int main(int argc, char *argv[])
{
    GuardCheckingApplication application(argc, argv);
    TestFocusExit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_focusexit.moc"
