#include "ui/PropertiesPanel.h"

#include "package/PackageLayout.h"
#include "platform/app/Application.h"
#include "platform/app/FocusExit.h"
#include "platform/app/Pictures.h"
#include "platform/core/StringTable.h"
#include "platform/widgets/AccessibleCheckList.h"
#include "platform/widgets/CodePageValidator.h"
#include "ui/PackageDocument.h"
#include "ui/PictureNumber.h"
#include "ui/WindowStrings.h"
#include "ui_PropertiesPanel.h"

#include <QKeyEvent>

namespace {

constexpr int ProfileItemHeight = 13;
// The check-all speed button's glyph as it shows: the button's 14-pixel width less its frame.
constexpr QSize CheckAllGlyphSize(10, 10);

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

PropertiesPanel::PropertiesPanel(QWidget *parent)
    : QGroupBox(parent), FUi(std::make_unique<Ui::PropertiesPanel>())
{
    FUi->setupUi(this);
    setUpControls();
}

PropertiesPanel::~PropertiesPanel() = default;

void PropertiesPanel::setUpControls()
{
    // The speed button's disabled glyph is a picture of its own. The button is too narrow for
    // its 16 × 16 glyph, which it shows at 10 × 10: asking for that size rather than a place
    // 10 wide and as tall as the button picks the glyph drawn at that size.
    QToolButton *checkAll = FUi->SpdBtnCheckAll;
    checkAll->setIcon(
        Pictures::Icon(QStringLiteral("CheckAll"), QStringLiteral("CheckAllDisabled")));
    checkAll->setIconSize(checkAll->iconSize().boundedTo(CheckAllGlyphSize));

    QListWidget *profiles = FUi->ChkLstBoxProfiles;
    for (int row = 0; row < profiles->count(); ++row)
        profiles->item(row)->setSizeHint(QSize(profiles->width(), ProfileItemHeight));

    // The hint beside the picture number says how to type it in hexadecimal; a screen reader
    // reads it with the field.
    FUi->EdPicNo->setAccessibleDescription(FUi->StaticTextBucks->text());
    // A screen reader hears the profiles as check boxes, and each tick as it is made.
    MakeAccessibleCheckList(profiles);

    FUi->EditCopyright->setValidator(new CodePageValidator(AuthorCodePage, FUi->EditCopyright));
}

void PropertiesPanel::setTabOrderAfter(QWidget *previous)
{
    for (QWidget *control :
         std::initializer_list<QWidget *>{FUi->ChkBoxActiveGlobal, FUi->ChkLstBoxProfiles,
                                          FUi->EdPicNo, FUi->EditCopyright, FUi->SpEditVerMaj,
                                          FUi->SpEditVerMin}) {
        setTabOrder(previous, control);
        previous = control;
    }
}

void PropertiesPanel::attach(PackageDocument *document, Events events)
{
    FDocument = document;
    FEvents = std::move(events);
    connect(FUi->SpdBtnCheckAll, &QToolButton::clicked, this,
            Guarded([this] { FEvents.spdBtnCheckAllClick(FUi->SpdBtnCheckAll); }));
    watchExits();
    // Enter stores the value being edited and leaves the focus where it is.
    for (QObject *edit : std::initializer_list<QObject *>{FUi->EdPicNo, FUi->EditCopyright,
                                                          FUi->SpEditVerMaj, FUi->SpEditVerMin}) {
        FilterEvents(edit, FEventFilters, Guarded([this](QObject *, QEvent *event) {
                         if (isEnter(event))
                             storePendingEdit();
                         return false;
                     }));
    }
}

void PropertiesPanel::watchExits()
{
    // The watcher follows the focus through the whole window the panel sits in; it goes with the
    // panel, whose controls its handlers read.
    FExits = new FocusExitWatcher(window());
    FExits->setParent(this);
    const auto onExit = [this](QWidget *watched, Handler Events::*event) {
        FExits->addExitHandler(watched, [this, watched, event] { (FEvents.*event)(watched); });
    };
    // Innermost first: a control's exit, then its group's, the panel's last.
    onExit(FUi->EditCopyright, &Events::editCopyrightExit);
    onExit(FUi->EdPicNo, &Events::edPicNoExit);
    onExit(FUi->GrpBoxVer, &Events::grpBoxVerExit);
    onExit(FUi->ChkBoxActiveGlobal, &Events::chkLstBoxProfilesExit);
    onExit(FUi->ChkLstBoxProfiles, &Events::chkLstBoxProfilesExit);
    onExit(this, &Events::grpBoxPropsExit);
}

void PropertiesPanel::switchGroups(bool pictureMode)
{
    FUi->GrpBoxPicProps->setVisible(pictureMode);
    FUi->GrpBoxPackCopyright->setVisible(!pictureMode);
    FUi->GrpBoxVer->setVisible(!pictureMode);
    setTitle(LoadStr(pictureMode ? SPicturePropsCaption : SPackagePropsCaption));
}

void PropertiesPanel::showPicture(int index)
{
    // Hiding the control that has the focus moves the focus on: that is no exit.
    const FocusExitWatcher::Blocker modeSwitch(*FExits);
    switchGroups(true);

    TPictureEntry entry;
    FDocument->package()->GetItem(std::uint32_t(index), entry);
    FUi->EdPicNo->setText(QString::number(entry.PicNo));
    showActivity(entry.Activity);
}

void PropertiesPanel::showPackage()
{
    const FocusExitWatcher::Blocker modeSwitch(*FExits);
    switchGroups(false);

    const TGraphicPack &pack = *FDocument->package();
    FUi->EditCopyright->setText(AuthorText(pack.Author));
    FUi->SpEditVerMin->setValue(pack.Header.VerMinor);
    FUi->SpEditVerMaj->setValue(pack.Header.VerMajor);
    showActivity(pack.Header.Activity);
}

void PropertiesPanel::showActivity(std::uint16_t activity)
{
    bool global = false;
    TProfileFlags profiles{};
    DecodeActivity(activity, global, profiles);
    FUi->ChkBoxActiveGlobal->setChecked(global);
    for (int k = 0; k < int(profiles.size()); ++k)
        FUi->ChkLstBoxProfiles->item(k)->setCheckState(profiles[k] ? Qt::Checked : Qt::Unchecked);
}

std::uint16_t PropertiesPanel::shownActivity() const
{
    TProfileFlags profiles{};
    for (int k = 0; k < int(profiles.size()); ++k)
        profiles[k] = FUi->ChkLstBoxProfiles->item(k)->checkState() == Qt::Checked;
    return EncodeActivity(FUi->ChkBoxActiveGlobal->isChecked(), profiles);
}

void PropertiesPanel::storeAuthor()
{
    FDocument->setAuthor(AuthorBlock(FUi->EditCopyright->text()));
}

void PropertiesPanel::storePictureNumber(int index)
{
    if (index < 0)
        return;
    const std::uint16_t picNo = PictureNumberFromText(FUi->EdPicNo->text());
    TPictureEntry entry;
    FDocument->package()->GetItem(std::uint32_t(index), entry);
    entry.PicNo = picNo;
    FDocument->setEntry(index, entry);
}

void PropertiesPanel::storeVersion()
{
    // Leaving a spin edit brings a number out of range to its bound; a store while one still
    // has the focus (Enter, or a command) has to ask for that itself.
    FUi->SpEditVerMin->interpretText();
    FUi->SpEditVerMaj->interpretText();
    FDocument->setVersion(std::uint8_t(FUi->SpEditVerMaj->value()),
                          std::uint8_t(FUi->SpEditVerMin->value()));
}

void PropertiesPanel::storeActivity(int index)
{
    const std::uint16_t activity = shownActivity();
    if (index < 0) {
        FDocument->setActivity(activity);
        return;
    }
    TPictureEntry entry;
    FDocument->package()->GetItem(std::uint32_t(index), entry);
    entry.Activity = activity;
    FDocument->setEntry(index, entry);
}

void PropertiesPanel::checkAll()
{
    FUi->ChkBoxActiveGlobal->setChecked(true);
    for (int k = 0; k < FUi->ChkLstBoxProfiles->count(); ++k)
        FUi->ChkLstBoxProfiles->item(k)->setCheckState(Qt::Checked);
}

void PropertiesPanel::storePendingEdit()
{
    FExits->runExitsTowards(this);
}
