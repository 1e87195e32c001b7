// The properties panel: its two modes, what each move of the keyboard focus stores into the
// package, the author, picture-number, version and activity values, "Установить все", and New
// showing the new package's values. The focus is moved as the user moves it: Tab, mouse
// clicks, or setFocus with the Tab reason.

#include "platform/core/StringTable.h"
#include "support/MainWindowFixture.h"
#include "ui/WindowStrings.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

using namespace MainWindowFixture;

namespace {

// The group box title that inPictureMode and inPackageMode compare against; designValuesAtStart
// checks that the string table yields the same text for both captions, so these constants and the
// table stay in step.
const QString PackageCaption = QStringLiteral("Параметры пакета:");
const QString PictureCaption = QStringLiteral("Параметры картинки:");
// Exactly sixteen characters, so its Latin-1 bytes fill the whole 16-byte author block that
// authorBytes returns with no zero padding; tests compare that block against it to prove nothing
// was stored.
const QString DefaultAuthor = QStringLiteral("Korvel® ZMR File");
// The flags every refused picture number's message box must carry.
constexpr unsigned ErrorBoxFlags = MessageBox::MB_OK | MessageBox::MB_ICONERROR;

// The pictures every test starts with: numbers 5, 12, 2063; activities 807F, 0001, 807F.
constexpr std::array<quint16, 3> PicNos = {5, 12, 2063};
// prepare writes this into row 1 so that it differs from the 807F of rows 0 and 2;
// clickOnTheGlobalBox relies on it staying so until the focus leaves.
constexpr quint16 SecondPictureActivity = 0x0001;

// Reads the record at the given row through GetItem into a default-constructed entry; the row
// becomes an unsigned index, so callers must keep -1 away, as activity does with std::max.
TPictureEntry entry(int row)
{
    TPictureEntry result;
    pack().GetItem(std::uint32_t(row), result);
    return result;
}

// The record's raw bytes, so that comparing two records checks every field at once, not only the
// one a test changes.
QByteArray recordBytes(const TPictureEntry &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), sizeof record);
}

// The full author block as stored, its length taken from Author.size() with the trailing zeros
// included, so typing "ab" compares as "ab" followed by 14 zero bytes.
QByteArray authorBytes()
{
    return QByteArray(pack().Author.data(), qsizetype(pack().Author.size()));
}

QTreeView *list()
{
    return FMain->ListViewItemList;
}

// Uses the Tab reason so that the panel sees an ordinary user focus move; returns false if the
// widget never gets the focus within qWaitFor's timeout, which callers turn into a failure through
// QVERIFY.
bool focusTo(QWidget *widget)
{
    widget->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([widget] { return widget->hasFocus(); });
}

// Types each character as one key press, Cyrillic included.
void typeText(QWidget *widget, const QString &text)
{
    // Each UCS-4 code point goes out as its own event carrying only text, with no key code, so the
    // edit inserts it just as typed input, characters outside the basic plane included.
    for (const char32_t character : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString::fromUcs4(&character, 1),
                            Qt::NoModifier);
}

// Replaces an edit's text as the user does: everything selected, then typed over.
void retype(QLineEdit *edit, const QString &text)
{
    // Clearing through a key press instead of setText lets the edit see a user change, and typing
    // an empty string then leaves the edit empty.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

// The spin edit only ever gets ASCII digits here, so plain keyClicks is enough after the clearing
// key.
void retype(QSpinBox *spin, const QString &text)
{
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Delete);
    QTest::keyClicks(spin, text);
}

// The activity word the panel's nine boxes show.
quint16 shownActivity()
{
    // Bit 15 comes from the global box and bits 0 to 7 from the first eight profile items; for
    // example, the global box with items 0 to 6 ticked gives 0x8000 | 0x007F = 0x807F, and bits 8
    // to 14 stay zero.
    quint16 activity = panel().ChkBoxActiveGlobal->isChecked() ? 0x8000 : 0;
    for (int k = 0; k < 8; ++k) {
        if (panel().ChkLstBoxProfiles->item(k)->checkState() == Qt::Checked)
            activity |= quint16(1u << k);
    }
    return activity;
}

// The inverse of shownActivity; it only sets the boxes' states, and any store happens later when
// the focus leaves the activity group.
void tickBoxes(quint16 activity)
{
    panel().ChkBoxActiveGlobal->setChecked((activity & 0x8000) != 0);
    for (int k = 0; k < 8; ++k)
        panel().ChkLstBoxProfiles->item(k)->setCheckState((activity & (1u << k)) ? Qt::Checked
                                                                                 : Qt::Unchecked);
}

// Checks the title and the visibility of all three groups, so a panel showing the picture and
// package groups together fails both this and inPackageMode.
bool inPictureMode()
{
    return FMain->GrpBoxProps->title() == PictureCaption && panel().GrpBoxPicProps->isVisible()
           && !panel().GrpBoxPackCopyright->isVisible() && !panel().GrpBoxVer->isVisible();
}

bool inPackageMode()
{
    return FMain->GrpBoxProps->title() == PackageCaption && !panel().GrpBoxPicProps->isVisible()
           && panel().GrpBoxPackCopyright->isVisible() && panel().GrpBoxVer->isVisible();
}

// Looks up by object name among all of FMain's children, which lets data rows name the item list
// as well as the panel's own controls.
QWidget *panelControl(const QString &name)
{
    return FMain->findChild<QWidget *>(name);
}

} // namespace

class TestMainPanel : public MainWindowTest
{
    Q_OBJECT

protected:
    // Three pictures with the numbers in PicNos; only row 1's activity is then changed, to
    // SecondPictureActivity. Clearing the modified flag means later modified() checks see only a
    // test's own stores, and moving the focus to the list makes the first focusTo into the panel a
    // real focus move.
    void prepare() override
    {
        for (const quint16 picNo : PicNos)
            addPicture(picNo, 0x12345678, 10);
        TPictureEntry second = entry(1);
        second.Activity = SecondPictureActivity;
        doc().setEntry(1, second);
        setDocModified(false);
        QVERIFY(focusTo(list()));
    }

private slots:
    // With nothing selected, the panel starts in package mode with the design values: the default
    // author, version 1.0 and no box ticked.
    void designValuesAtStart()
    {
        QVERIFY(inPackageMode());
        QCOMPARE(panel().EditCopyright->text(), DefaultAuthor);
        QCOMPARE(panel().SpEditVerMaj->value(), 1);
        QCOMPARE(panel().SpEditVerMin->value(), 0);
        QCOMPARE(shownActivity(), quint16(0));
        QCOMPARE(LoadStr(SPackagePropsCaption), PackageCaption);
        QCOMPARE(LoadStr(SPicturePropsCaption), PictureCaption);
    }

    // After every step the panel is in the mode the selection asks for, with the values of
    // the selected picture or of the package; never both groups at once.
    void modesFollowTheSelection_data()
    {
        // Each step is "click N", which selects row N (mid(6) skips "click "), "rebuild", which
        // calls RefreshItemList, or "Up" / "Escape", sent to the list as key presses.
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("click, Esc") << QStringList{"click 1", "Escape"};
        QTest::newRow("click, click another, arrows")
            << QStringList{"click 0", "click 2", "Up", "Up"};
        QTest::newRow("click, rebuild") << QStringList{"click 2", "rebuild"};
        QTest::newRow("Esc without selection") << QStringList{"Escape"};
    }
    void modesFollowTheSelection()
    {
        QFETCH(QStringList, steps);
        // Written straight into the document before any step, so that package mode, once entered
        // anew, must show 0x8003 and major 4, values no picture has.
        doc().setActivity(0x8003);
        doc().setVersion(4, 0);
        // Stays false until some row is selected; until then the panel has not changed mode, so it
        // must be in package mode but its values are not checked against the document.
        bool wasSelected = false;
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1String("click")))
                clickRow(step.mid(6).toInt());
            else if (step == QLatin1String("rebuild"))
                FMain->RefreshItemList();
            else
                QTest::keyClick(list(), step == QLatin1String("Up") ? Qt::Key_Up : Qt::Key_Escape);

            // Whatever row the click, arrow or rebuild leaves selected decides the expectations,
            // e.g. after "click 2" the panel must show number 2063 and row 2's activity.
            const int row = FMain->ListViewItemList->selectedRow();
            if (row < 0 && !wasSelected) {
                QVERIFY2(inPackageMode(), qPrintable(step));
                continue; // no mode change: the panel keeps the values it showed
            }
            // Once a picture has been selected, a step that clears the selection counts as
            // entering package mode, so the package's 0x8003 and major 4 must appear.
            wasSelected = row >= 0;
            if (row >= 0) {
                QVERIFY2(inPictureMode(), qPrintable(step));
                QCOMPARE(panel().EdPicNo->text(), QString::number(PicNos.at(row)));
                QCOMPARE(shownActivity(), entry(row).Activity);
            } else {
                QVERIFY2(inPackageMode(), qPrintable(step));
                QCOMPARE(shownActivity(), quint16(0x8003));
                QCOMPARE(panel().SpEditVerMaj->value(), 4);
            }
        }
    }

    // Esc in the list brings back the package's own values, whatever the panel showed before.
    void escapeShowsThePackageValues()
    {
        // Package values unlike the design ones, so that after Escape each field can only show
        // them if it was reloaded from the package.
        doc().setAuthor({'I', 'v', 'a', 'n'});
        doc().setVersion(3, 4);
        doc().setActivity(0x8001);
        clickRow(0);
        QVERIFY(inPictureMode());
        // Row 0 keeps 807F from the setup, unlike the package's 0x8001, so the panel has really
        // shown the picture's values before Escape.
        QCOMPARE(shownActivity(), quint16(0x807F));
        QTest::keyClick(list(), Qt::Key_Escape);
        QVERIFY(inPackageMode());
        QCOMPARE(panel().EditCopyright->text(), QStringLiteral("Ivan"));
        QCOMPARE(panel().SpEditVerMaj->text(), QStringLiteral("3"));
        QCOMPARE(panel().SpEditVerMin->text(), QStringLiteral("4"));
        QCOMPARE(shownActivity(), quint16(0x8001));
    }

    void author_data()
    {
        // typed is what the keys send, kept is what the edit accepts, and block is the 16 bytes
        // the package holds after Tab leaves the edit, one byte per kept character and zeros
        // after.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QByteArray>("block");
        QTest::newRow("two characters")
            << QStringLiteral("ab") << QStringLiteral("ab") << QByteArray("ab").append(14, '\0');
        QTest::newRow("sixteen, Cyrillic and ®")
            << QStringLiteral("Иван Петров ®123") << QStringLiteral("Иван Петров ®123")
            << QByteArray("\xC8\xE2\xE0\xED\x20\xCF\xE5\xF2\xF0\xEE\xE2\x20\xAE\x31\x32\x33", 16);
        // The edit takes at most sixteen characters, so the seventeenth, "G", is dropped before
        // anything is stored.
        QTest::newRow("seventeenth refused")
            << QStringLiteral("0123456789ABCDEFG") << QStringLiteral("0123456789ABCDEF")
            << QByteArray("0123456789ABCDEF");
        QTest::newRow("empty") << QString() << QString() << QByteArray(16, '\0');
        // Characters the code page cannot hold are refused while typing, so only "a" and "b"
        // remain, padded to 16 bytes.
        QTest::newRow("characters outside the code page refused")
            << QStringLiteral("aä中b") << QStringLiteral("ab") << QByteArray("ab").append(14, '\0');
    }
    void author()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QByteArray, block);
        QVERIFY(focusTo(panel().EditCopyright));
        retype(panel().EditCopyright, typed);
        QCOMPARE(panel().EditCopyright->text(), kept);
        QCOMPARE(authorBytes(), QByteArray(DefaultAuthor.toLatin1())); // not stored yet
        // Tab from the author edit must reach the major spin edit, and this move out of the author
        // edit is what stores the block.
        QTest::keyClick(panel().EditCopyright, Qt::Key_Tab);
        QVERIFY(panel().SpEditVerMaj->hasFocus());
        QCOMPARE(authorBytes(), block);

        // Shown again from the package when package mode is entered anew.
        panel().EditCopyright->setText(QStringLiteral("other"));
        clickRow(0);
        QTest::keyClick(list(), Qt::Key_Escape);
        QCOMPARE(panel().EditCopyright->text(), kept);
    }

    void pictureNumber_data()
    {
        QTest::addColumn<QString>("typed");
        // When stored is -1, the record must stay as it was and exactly one box with this text
        // must appear.
        QTest::addColumn<int>("stored"); // -1: refused with `error`
        QTest::addColumn<QString>("error");
        const QString range = QStringLiteral("Номер картинки должен быть от 0 до 65535 ($0–$FFFF)");
        // The conversion error quotes the typed text exactly as entered, blanks included.
        const auto notANumber = [](const char *typed) {
            return QStringLiteral("'%1' is not a valid integer value.").arg(QLatin1String(typed));
        };
        QTest::newRow("decimal") << "2063" << 2063 << "";
        // "$", "x" and "0x" all mark hexadecimal: 80F is 8 × 256 + 15 = 2063, the same as the
        // decimal row.
        QTest::newRow("dollar") << "$80F" << 2063 << "";
        QTest::newRow("dollar, leading zero, lower case") << "$080f" << 2063 << "";
        QTest::newRow("x") << "x80F" << 2063 << "";
        QTest::newRow("0x") << "0x80F" << 2063 << "";
        // A leading blank is accepted while a trailing one, further down, is not.
        QTest::newRow("leading blank") << " 12" << 12 << "";
        // The edit holds five characters, so "123456" becomes "12345"; this is why the test
        // compares the edit's text with typed.left(5).
        QTest::newRow("sixth character refused") << "123456" << 12345 << "";
        QTest::newRow("zero") << "0" << 0 << "";
        QTest::newRow("largest") << "65535" << 65535 << "";
        QTest::newRow("largest in hexadecimal") << "$FFFF" << 65535 << "";
        // These parse as numbers but fall outside 0..65535, so they get the range message rather
        // than the conversion error.
        QTest::newRow("minus one") << "-1" << -1 << range;
        QTest::newRow("one past the largest") << "65536" << -1 << range;
        QTest::newRow("five digits past the range") << "99999" << -1 << range;
        QTest::newRow("trailing blank") << "12 " << -1 << notANumber("12 ");
        QTest::newRow("empty") << "" << -1 << notANumber("");
        QTest::newRow("dollar alone") << "$" << -1 << notANumber("$");
        QTest::newRow("letter after digits") << "12a" << -1 << notANumber("12a");
    }
    void pictureNumber()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(QString, error);
        // Taken before anything changes, so that a refused number can be checked as leaving the
        // whole record untouched and an accepted one as changing only PicNo.
        const TPictureEntry before = entry(1);
        clickRow(1);
        // A mouse click moves the focus from the list into the number edit as a user would.
        QTest::mouseClick(panel().EdPicNo, Qt::LeftButton);
        QVERIFY(panel().EdPicNo->hasFocus());
        retype(panel().EdPicNo, typed);
        QCOMPARE(panel().EdPicNo->text(), typed.left(5));

        // Leaving the panel for the list: the number is stored, then the list is rebuilt.
        clickRow(2);
        TPictureEntry expected = before;
        if (stored >= 0) {
            expected.PicNo = quint16(stored);
            QCOMPARE(FDialogs->messageBoxes.size(), 0);
            // Row 1's first column shows the number as four upper-case hex digits: 2063 gives
            // "080F", 65535 gives "FFFF" and 0 gives "0000".
            QCOMPARE(list()->model()->index(1, 0).data().toString(),
                     QStringLiteral("%1").arg(stored, 4, 16, QLatin1Char('0')).toUpper());
        } else {
            // A refused number raises exactly one error box and stores nothing.
            QCOMPARE(FDialogs->messageBoxes.size(), 1);
            QCOMPARE(FDialogs->messageBoxes.at(0).text, error);
            QCOMPARE(FDialogs->messageBoxes.at(0).flags, ErrorBoxFlags);
        }
        QCOMPARE(recordBytes(entry(1)), recordBytes(expected));
        // The click still selects the row clicked, and the panel shows that picture.
        QCOMPARE(FMain->ListViewItemList->selectedRow(), 2);
        QVERIFY(inPictureMode());
        QCOMPARE(panel().EdPicNo->text(), QStringLiteral("2063"));
    }

    // Moving between the spin edits stores nothing; leaving the group stores both, each
    // brought into 0..255 and shown so as its spin edit is left.
    // clang-format off
    void version_data()
    {
        // The typed major and minor texts and what the header must hold once the focus leaves the
        // version group; 300 and 256 are brought down to 255, and empty edits become 0.
        QTest::addColumn<QString>("major");
        QTest::addColumn<QString>("minor");
        QTest::addColumn<int>("storedMajor");
        QTest::addColumn<int>("storedMinor");
        QTest::newRow("in range") << "2" << "17" << 2 << 17;
        QTest::newRow("above the range") << "300" << "256" << 255 << 255;
        QTest::newRow("emptied") << "" << "" << 0 << 0;
        QTest::newRow("bounds") << "255" << "0" << 255 << 0;
    }
    // clang-format on
    void version()
    {
        QFETCH(QString, major);
        QFETCH(QString, minor);
        QFETCH(int, storedMajor);
        QFETCH(int, storedMinor);
        // Minor 9 differs from the header's 0, so the checks below prove that moving between the
        // spin edits leaves the header alone.
        panel().SpEditVerMin->setValue(9);
        // Clicks near the left edge, halfway down, so the click lands in the text part and focuses
        // the spin edit without stepping its value.
        QTest::mouseClick(panel().SpEditVerMaj, Qt::LeftButton, {},
                          QPoint(5, panel().SpEditVerMaj->height() / 2));
        QVERIFY(panel().SpEditVerMaj->hasFocus());
        retype(panel().SpEditVerMaj, major);
        QTest::keyClick(panel().SpEditVerMaj, Qt::Key_Tab);
        QVERIFY(panel().SpEditVerMin->hasFocus());
        // Leaving the major edit brings its text into range, e.g. "300" is shown as "255" and an
        // empty edit as "0", while the header still holds 1.0.
        QCOMPARE(panel().SpEditVerMaj->text(), QString::number(storedMajor));
        QCOMPARE(pack().Header.VerMajor, 1);
        QCOMPARE(pack().Header.VerMinor, 0);

        retype(panel().SpEditVerMin, minor);
        // Backtab stays within the version group, so minor is shown corrected but still not
        // stored.
        QTest::keyClick(panel().SpEditVerMin, Qt::Key_Backtab);
        QVERIFY(panel().SpEditVerMaj->hasFocus());
        QCOMPARE(pack().Header.VerMinor, 0);
        QCOMPARE(panel().SpEditVerMin->text(), QString::number(storedMinor));

        // Moving to the global box leaves the version group; both numbers are stored, while the
        // header's activity, count of 3 pictures and signature stay as they were.
        QVERIFY(focusTo(panel().ChkBoxActiveGlobal));
        QCOMPARE(pack().Header.VerMajor, storedMajor);
        QCOMPARE(pack().Header.VerMinor, storedMinor);
        QCOMPARE(pack().Header.Activity, 0);
        QCOMPARE(pack().Header.Count, 3u);
        QCOMPARE(QByteArray(pack().Header.Signature.data(), 4), QByteArray("WLTS"));
    }

    // What a move of the focus stores, with the panel holding values the package has not:
    // author "xy", version 7.9, every box ticked.
    // clang-format off
    void whatEachMoveStores_data()
    {
        // from and to are object names; stored lists which of "author", "version" and "activity"
        // the single move from one to the other must store.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("stored");
        // Moving between the two activity controls stores the activity, while moving between the
        // two spin edits below stores no version.
        QTest::newRow("global to profiles")
            << "ChkBoxActiveGlobal" << "ChkLstBoxProfiles" << QStringList{"activity"};
        QTest::newRow("profiles to global")
            << "ChkLstBoxProfiles" << "ChkBoxActiveGlobal" << QStringList{"activity"};
        QTest::newRow("major to minor") << "SpEditVerMaj" << "SpEditVerMin" << QStringList{};
        QTest::newRow("minor to major") << "SpEditVerMin" << "SpEditVerMaj" << QStringList{};
        QTest::newRow("version to activity")
            << "SpEditVerMin" << "ChkBoxActiveGlobal" << QStringList{"version"};
        QTest::newRow("author to version")
            << "EditCopyright" << "SpEditVerMaj" << QStringList{"author"};
        QTest::newRow("activity to author")
            << "ChkLstBoxProfiles" << "EditCopyright" << QStringList{"activity"};
        QTest::newRow("version to the list")
            << "SpEditVerMaj" << "ListViewItemList" << QStringList{"version"};
        // Entering the panel from the list leaves no panel control, so nothing is stored.
        QTest::newRow("list into the panel") << "ListViewItemList" << "EditCopyright" << QStringList{};
    }
    // clang-format on
    void whatEachMoveStores()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, stored);
        // The values are set while the focus is already in from, so the single move to to is the
        // only focus move that can store them.
        QVERIFY(focusTo(panelControl(from)));
        panel().EditCopyright->setText(QStringLiteral("xy"));
        panel().SpEditVerMaj->setValue(7);
        panel().SpEditVerMin->setValue(9);
        tickBoxes(0x80FF);
        QVERIFY(focusTo(panelControl(to)));

        const bool author = stored.contains(QLatin1String("author"));
        const bool version = stored.contains(QLatin1String("version"));
        const bool activity = stored.contains(QLatin1String("activity"));
        // A field that is not stored must still hold the package's start values: the default
        // author, version 1.0 and activity 0.
        QCOMPARE(authorBytes(),
                 author ? QByteArray("xy").append(14, '\0') : QByteArray(DefaultAuthor.toLatin1()));
        QCOMPARE(pack().Header.VerMajor, version ? 7 : 1);
        QCOMPARE(pack().Header.VerMinor, version ? 9 : 0);
        QCOMPARE(pack().Header.Activity, activity ? 0x80FF : 0);
    }

    // The nine boxes give the activity word; stored into the selected picture or the package.
    void activity_data()
    {
        // With -1 no row is clicked, so the panel stays in package mode and the ticks go into the
        // header.
        QTest::addColumn<int>("row"); // -1: the package
        QTest::addColumn<quint16>("ticked");
        QTest::newRow("picture, imported default") << 1 << quint16(0x807F);
        QTest::newRow("picture, nothing") << 0 << quint16(0);
        QTest::newRow("picture, everything") << 2 << quint16(0x80FF);
        QTest::newRow("package, imported default") << -1 << quint16(0x807F);
        QTest::newRow("package, everything") << -1 << quint16(0x80FF);
        QTest::newRow("package, profile 8 alone") << -1 << quint16(0x0080);
    }
    void activity()
    {
        QFETCH(int, row);
        QFETCH(quint16, ticked);
        if (row >= 0)
            clickRow(row);
        // std::max keeps -1 away from entry; in the package rows the record read is never used.
        const TPictureEntry before = entry(std::max(row, 0));
        QVERIFY(focusTo(panel().ChkBoxActiveGlobal));
        tickBoxes(ticked);
        // Tab from the global box to the profile list leaves the box, and this move stores the
        // nine ticks.
        QTest::keyClick(panel().ChkBoxActiveGlobal, Qt::Key_Tab);
        QVERIFY(panel().ChkLstBoxProfiles->hasFocus());
        if (row >= 0) {
            TPictureEntry expected = before;
            expected.Activity = ticked;
            QCOMPARE(recordBytes(entry(row)), recordBytes(expected));
            // A picture store leaves the header's activity at 0, and a package store leaves row
            // 0's 807F alone.
            QCOMPARE(pack().Header.Activity, 0);
        } else {
            QCOMPARE(pack().Header.Activity, ticked);
            QCOMPARE(entry(0).Activity, 0x807F);
        }
    }

    // A click on the global box ticks it and takes the focus; leaving for the profile list
    // stores the tick.
    void clickOnTheGlobalBox()
    {
        clickRow(1);
        // One click both ticks the box and gives it the focus, yet the picture keeps 0x0001 until
        // the focus leaves.
        QTest::mouseClick(panel().ChkBoxActiveGlobal, Qt::LeftButton, {}, QPoint(6, 8));
        QVERIFY(panel().ChkBoxActiveGlobal->hasFocus());
        QVERIFY(panel().ChkBoxActiveGlobal->isChecked());
        QCOMPARE(entry(1).Activity, SecondPictureActivity);
        QTest::keyClick(panel().ChkBoxActiveGlobal, Qt::Key_Tab);
        // Leaving for the profile list adds the global bit: 0x8000 | 0x0001 = 0x8001.
        QCOMPARE(entry(1).Activity, quint16(0x8000 | SecondPictureActivity));
    }

    // "Установить все" stores the ticks at once, wherever the focus is (the button takes none),
    // into the selected picture or, with none selected, the package; they then reach the file
    // on Ctrl+S, stay when another row is clicked, and make closing ask.
    void checkAllStoresAtOnce_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("row"); // -1: package mode
        QTest::addColumn<QString>("then");
        // Where the focus starts and in which mode; each pair is combined with the three
        // follow-ups, giving twelve rows.
        const QList<QPair<QString, int>> starts = {
            {QStringLiteral("ListViewItemList"), 1},
            {QStringLiteral("EditCopyright"), -1},
            {QStringLiteral("ChkLstBoxProfiles"), 1},
            {QStringLiteral("ChkLstBoxProfiles"), -1},
        };
        for (const auto &[focused, row] : starts) {
            // Row names read like "EditCopyright, package, close".
            for (const QString then : {"Ctrl+S", "another row", "close"}) {
                QTest::addRow("%s, %s, %s", qPrintable(focused), row < 0 ? "package" : "picture",
                              qPrintable(then))
                    << focused << row << then;
            }
        }
    }
    void checkAllStoresAtOnce()
    {
        QFETCH(QString, focused);
        QFETCH(int, row);
        QFETCH(QString, then);
        // Gives the document a file name inside FDir, so the Ctrl+S follow-up has a file to read
        // back.
        setDocFileName(FDir->filePath(QStringLiteral("ticks.zmr")));
        if (row >= 0)
            clickRow(row);
        QVERIFY(focusTo(panelControl(focused)));
        // Reads the word from where the button should have stored it: row's record in picture
        // mode, the header in package mode.
        const auto storedActivity = [row] {
            return row >= 0 ? entry(row).Activity : pack().Header.Activity;
        };

        QTest::mouseClick(panel().SpdBtnCheckAll, Qt::LeftButton);

        // The focus has not moved, so the store cannot have come from a focus move; the button
        // itself stored all nine ticks, 0x80FF, and marked the document and title as changed.
        QVERIFY(panelControl(focused)->hasFocus());
        QCOMPARE(shownActivity(), quint16(0x80FF));
        QCOMPARE(storedActivity(), 0x80FF);
        QVERIFY(doc().modified());
        QVERIFY(FMain->windowTitle().endsWith(QStringLiteral(" *")));

        if (then == QLatin1String("Ctrl+S")) {
            // Sent to whichever widget has the focus, as the user's key press would be.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!doc().modified());
            QFile saved(doc().fileName());
            QVERIFY(saved.open(QIODevice::ReadOnly));
            const QByteArray bytes = saved.readAll();
            // The activity word: the header's at byte 6, entry i's at 16 + 16 i + 2.
            const int at = row >= 0 ? 16 + 16 * row + 2 : 6;
            QCOMPARE(bytes.mid(at, 2), QByteArray("\xFF\x80", 2));
        } else if (then == QLatin1String("another row")) {
            // Clicking another row keeps the stored ticks on the first picture while the panel
            // shows row 2's own 807F.
            clickRow(2);
            QCOMPARE(storedActivity(), 0x80FF);
            QCOMPARE(FMain->ListViewItemList->selectedRow(), 2);
            QCOMPARE(shownActivity(), quint16(0x807F));
        } else {
            // Cancel on the save question keeps the window open and the ticks in place.
            FDialogs->messageBoxAnswers = {MessageBox::IDCANCEL};
            FMain->close();
            QCOMPARE(FDialogs->messageBoxes.size(), 1);
            QCOMPARE(FDialogs->messageBoxes.first().text, LoadStr(SSaveChangesQuestion));
            QVERIFY(FMain->isVisible());
            QCOMPARE(storedActivity(), 0x80FF);
        }
    }

    // Ticks that the package already holds change nothing: no unsaved mark.
    void checkAllOnTheStoredValueLeavesThePackageSaved()
    {
        // The package already holds 0x80FF and counts as saved, so a click that yields the same
        // word must not mark it changed.
        doc().setActivity(0x80FF);
        setDocModified(false);
        QTest::mouseClick(panel().SpdBtnCheckAll, Qt::LeftButton);
        QCOMPARE(pack().Header.Activity, 0x80FF);
        QVERIFY(!doc().modified());
        QVERIFY(!FMain->windowTitle().endsWith(QStringLiteral(" *")));
    }

    // New shows the new package's values, so that leaving the panel's controls afterwards
    // stores nothing of the package before.
    void newShowsTheNewPackage_data()
    {
        // selectedRow -1 leaves the panel in package mode; focused is the control holding the
        // focus when New comes.
        QTest::addColumn<int>("selectedRow"); // -1: none
        QTest::addColumn<QString>("focused");
        QTest::newRow("package mode, list focused") << -1 << "ListViewItemList";
        QTest::newRow("package mode, author being typed") << -1 << "EditCopyright";
        QTest::newRow("package mode, version focused") << -1 << "SpEditVerMin";
        QTest::newRow("picture mode, number being typed") << 1 << "EdPicNo";
        QTest::newRow("picture mode, profiles focused") << 0 << "ChkLstBoxProfiles";
    }
    void newShowsTheNewPackage()
    {
        QFETCH(int, selectedRow);
        QFETCH(QString, focused);
        // The old package's values, stored through the panel.
        QVERIFY(focusTo(panel().EditCopyright));
        retype(panel().EditCopyright, QStringLiteral("old"));
        QVERIFY(focusTo(panel().SpEditVerMaj));
        retype(panel().SpEditVerMaj, QStringLiteral("5"));
        QVERIFY(focusTo(panel().ChkBoxActiveGlobal));
        panel().SpdBtnCheckAll->click();
        QVERIFY(focusTo(list()));
        QCOMPARE(pack().Header.VerMajor, 5);
        if (selectedRow >= 0)
            clickRow(selectedRow);
        QVERIFY(focusTo(panelControl(focused)));
        // Only the line edits, author and picture number, get "77" typed, leaving an unstored
        // value in them when New comes.
        if (auto *edit = qobject_cast<QLineEdit *>(panelControl(focused)))
            retype(edit, QStringLiteral("77"));

        // The stores above left unsaved changes: New asks, and No drops them.
        FDialogs->messageBoxAnswers = {MessageBox::IDNO};
        // Exactly one box, the save question; afterwards the list is empty and the panel is in
        // package mode with the design values, even when a picture-mode control held the focus.
        QTest::keyClick(FMain, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(FDialogs->messageBoxes.size(), 1);
        QCOMPARE(list()->model()->rowCount(), 0);
        QVERIFY(inPackageMode());
        QCOMPARE(panel().EditCopyright->text(), DefaultAuthor);
        QCOMPARE(panel().SpEditVerMaj->value(), 1);
        QCOMPARE(panel().SpEditVerMin->value(), 0);
        QCOMPARE(shownActivity(), quint16(0));

        // Through every control of the panel and out again: the new package stays as new.
        for (QWidget *control :
             {static_cast<QWidget *>(panel().ChkBoxActiveGlobal),
              static_cast<QWidget *>(panel().ChkLstBoxProfiles),
              static_cast<QWidget *>(panel().EditCopyright),
              static_cast<QWidget *>(panel().SpEditVerMaj),
              static_cast<QWidget *>(panel().SpEditVerMin), static_cast<QWidget *>(list())})
            QVERIFY(focusTo(control));
        const TGraphicPack fresh;
        // The author block and the 16 header bytes are compared raw against the fresh package.
        QCOMPARE(authorBytes(), QByteArray(fresh.Author.data(), 16));
        QCOMPARE(QByteArray::fromRawData(reinterpret_cast<const char *>(&pack().Header), 16),
                 QByteArray::fromRawData(reinterpret_cast<const char *>(&fresh.Header), 16));
        // Still only the one save question, so no move raised an error, and the document stays
        // unmodified.
        QCOMPARE(FDialogs->messageBoxes.size(), 1);
        QVERIFY(!doc().modified());
    }

    // A command from a shortcut, a toolbar button or the menu leaves the focus in the edit,
    // so the text being typed is not stored.
    void commandsLeaveTheEditInProgress()
    {
        QVERIFY(focusTo(panel().EditCopyright));
        // Typed but not stored, because the focus has not left the edit.
        retype(panel().EditCopyright, QStringLiteral("pending"));

        // The shortcut goes to the edit itself, then the toolbar's open button is clicked, then
        // the menu is opened; none of them moves the focus out of the edit for good.
        QTest::keyClick(panel().EditCopyright, Qt::Key_O, Qt::ControlModifier);
        // widgetForAction gives the button the toolbar made for AFileOpen; the QVERIFY fails if
        // there is none.
        QToolButton *openButton = qobject_cast<QToolButton *>(
            FMain->ToolBarMain->widgetForAction(FMain->AFileOpen));
        QVERIFY(openButton);
        QTest::mouseClick(openButton, Qt::LeftButton);
        // Alt with the underlined letter of "&Файл" opens the menu.
        QTest::sendKeyEvent(QTest::Click, panel().EditCopyright, Qt::Key(QChar(u'Ф').unicode()),
                            QStringLiteral("ф"), Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        // The first Escape closes the popup menu, the second leaves the menu bar, which gives the
        // focus back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

        // The focus comes back later, so the check waits for it.
        QTRY_VERIFY(panel().EditCopyright->hasFocus());
        QCOMPARE(panel().EditCopyright->text(), QStringLiteral("pending"));
        QCOMPARE(authorBytes(), QByteArray(DefaultAuthor.toLatin1()));
        // Leaving it for real stores it.
        QVERIFY(focusTo(list()));
        // "pending" is seven characters, so nine zeros pad it to sixteen bytes.
        QCOMPARE(authorBytes(), QByteArray("pending").append(9, '\0'));
    }

    // A message box taking the focus and giving it back stores nothing.
    void dialogTakingTheFocusStoresNothing()
    {
        QVERIFY(focusTo(panel().SpEditVerMaj));
        retype(panel().SpEditVerMaj, QStringLiteral("8"));
        // A separate top-level window is activated and then hidden, so the main window loses
        // activation and regains it, with the spin edit holding the focus again.
        QWidget box;
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.hide();
        FMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FMain));
        QTRY_VERIFY(panel().SpEditVerMaj->hasFocus());
        // Losing and regaining activation does not store: the header keeps major 1 although the
        // edit shows 8.
        QCOMPARE(pack().Header.VerMajor, 1);
    }
};

ZMR_MAIN_WINDOW_TEST_MAIN(TestMainPanel)
#include "tst_main_panel.moc"
