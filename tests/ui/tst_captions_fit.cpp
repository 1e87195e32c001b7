// No caption is cut off: every text of the properties panel (package and picture mode), of
// the About box and of the status bar fits, in its own font, into the room its control gives
// it, in the program's start-up look. CTest runs this program at 100 % and at 200 %.

#include "support/MainWindowFixture.h"
#include "ui/AccStatus.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSizeGrip>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

using namespace MainWindowFixture;

namespace {

// A text and the horizontal room it is drawn into, in the control's coordinates.
struct Caption
{
    QString text;
    QFont font;
    int left = 0;  // where the room begins
    int right = 0; // the room's last pixel column
};

int advance(const Caption &caption)
{
    return QFontMetrics(caption.font).horizontalAdvance(caption.text);
}

Caption groupBoxTitle(const QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box->alignment();
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                     QStyle::SC_GroupBoxLabel, box);
    // The title starts where the style puts its label and must end inside the frame.
    return {box->title(), box->font(), label.left(), box->contentsRect().right()};
}

Caption labelText(const QLabel *label)
{
    const QRect room = label->contentsRect();
    return {label->text(), label->font(), room.left(), room.right()};
}

Caption checkBoxText(const QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box)
                       & box->rect();
    return {box->text(), box->font(), room.left(), room.right()};
}

// An item of a list with check boxes: the text beside the check box, inside the viewport.
Caption listItemText(const QListWidget *list, int row)
{
    const QListWidgetItem *item = list->item(row);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    option.font = list->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.text = item->text();
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = item->checkState();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.decorationSize = list->iconSize();
    const QRect text = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
    const QRect room = text & list->viewport()->rect();
    // Item views keep a margin of their own on either side of the text.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return {item->text(), option.font, room.left() + margin, room.right() - margin};
}

Caption lineEditText(const QLineEdit *edit, const QString &text)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps 2 pixels on either side of its text.
    room = room.marginsRemoved(margins).adjusted(2, 0, -2, 0);
    return {text, edit->font(), room.left(), room.right()};
}

// The status bar shows its message from 6 pixels in to its size grip.
Caption statusText(const QStatusBar *bar, const QString &text)
{
    int right = bar->width() - 12;
    if (const QSizeGrip *grip = bar->findChild<QSizeGrip *>(); grip && grip->isVisible())
        right = grip->x();
    return {text, bar->font(), 6, right - 1};
}

Caption toolButtonText(const QToolButton *button)
{
    QStyleOptionToolButton option;
    option.initFrom(button);
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    // The picture with 4 pixels after it, then the text.
    const QRect room = button->rect().adjusted(frame + button->iconSize().width() + 4, 0, -frame,
                                               0);
    return {button->text(), button->font(), room.left(), room.right()};
}

void verifyFits(const Caption &caption, const QString &where)
{
    const int width = advance(caption);
    const int room = caption.right - caption.left + 1;
    QVERIFY2(caption.left >= 0 && width <= room,
             qPrintable(QStringLiteral("%1: \"%2\" is %3 px wide, its room %4 px (from x = %5)")
                            .arg(where, caption.text)
                            .arg(width)
                            .arg(room)
                            .arg(caption.left)));
}

} // namespace

class TestCaptionsFit : public MainWindowTest
{
    Q_OBJECT

private slots:
    void panelInPackageMode()
    {
        verifyFits(groupBoxTitle(FMain->GrpBoxProps), QStringLiteral("GrpBoxProps"));
        verifyFits(groupBoxTitle(panel().GrpBoxPackCopyright),
                   QStringLiteral("GrpBoxPackCopyright"));
        verifyFits(groupBoxTitle(panel().GrpBoxVer), QStringLiteral("GrpBoxVer"));
        // The design text fills all 16 places of the author.
        verifyFits(lineEditText(panel().EditCopyright, panel().EditCopyright->text()),
                   QStringLiteral("EditCopyright"));
        for (QSpinBox *spin : {panel().SpEditVerMaj, panel().SpEditVerMin})
            verifyFits(lineEditText(spin->findChild<QLineEdit *>(), QStringLiteral("255")),
                       spin->objectName());
        verifyFits(labelText(panel().LblVerDot), QStringLiteral("LblVerDot"));
        verifyActivitySection();
    }

    void panelInPictureMode()
    {
        enterPictureMode();
        verifyFits(groupBoxTitle(FMain->GrpBoxProps), QStringLiteral("GrpBoxProps"));
        verifyFits(groupBoxTitle(panel().GrpBoxPicProps), QStringLiteral("GrpBoxPicProps"));
        verifyFits(labelText(panel().StaticTextBucks), QStringLiteral("StaticTextBucks"));
        verifyFits(lineEditText(panel().EdPicNo, QStringLiteral("65535")),
                   QStringLiteral("EdPicNo"));
        verifyActivitySection();
    }

    void strip_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::newRow("panel shown") << 0;
        QTest::newRow("panel hidden") << 1;
    }

    void strip()
    {
        QFETCH(int, clicks);
        for (int i = 0; i < clicks; ++i)
            FMain->PanelSplitterClick(FMain->PanelSplitter);
        verifyFits(labelText(FMain->PanelSplitter), QStringLiteral("PanelSplitter"));
    }

    void aboutBox()
    {
        FAbout->show();
        QVERIFY(QTest::qWaitForWindowExposed(FAbout));
        verifyFits(labelText(FAbout->findChild<QLabel *>(QStringLiteral("StaticText1"))),
                   QStringLiteral("StaticText1"));
        verifyFits(toolButtonText(FAbout->findChild<QToolButton *>(QStringLiteral("SpdBtnOK"))),
                   QStringLiteral("SpdBtnOK"));
        // Each line of the About text fits the width of its box without wrapping.
        const QTextEdit *info = FAbout->findChild<QTextEdit *>(QStringLiteral("REInfo"));
        QTextDocument *document = info->document();
        QCOMPARE(document->lineCount(), document->blockCount());
        FAbout->hide();
    }

    void statusBarHints()
    {
        QStringList hints;
        for (const QAction *command : FMain->Commands())
            hints << command->statusTip();
        hints << FMain->PanelSplitter->statusTip() << panel().SpdBtnCheckAll->statusTip();
        for (const QString &hint : hints) {
            QVERIFY(!hint.isEmpty());
            verifyFits(statusText(FMain->AccStatusBarMainForm, hint), QStringLiteral("status bar"));
        }
    }

private:
    void verifyActivitySection()
    {
        verifyFits(labelText(panel().LblActive), QStringLiteral("LblActive"));
        verifyFits(checkBoxText(panel().ChkBoxActiveGlobal), QStringLiteral("ChkBoxActiveGlobal"));
        for (int row = 0; row < panel().ChkLstBoxProfiles->count(); ++row)
            verifyFits(listItemText(panel().ChkLstBoxProfiles, row),
                       QStringLiteral("ChkLstBoxProfiles"));
    }
};

ZMR_MAIN_WINDOW_TEST_MAIN(TestCaptionsFit)
#include "tst_captions_fit.moc"
