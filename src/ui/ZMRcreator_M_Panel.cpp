// The properties panel. With no row of the picture list selected it edits the package (author,
// version, package activity), with one row selected that picture (picture number, activity).
// Values are loaded when a mode is entered and stored into the document when the focus leaves
// their control or group; leaving the panel as a whole ends the picture's edit.

#include "ui/ZMRcreator_M.h"

#include "package/PackageLayout.h"
#include "platform/app/Application.h"
#include "platform/app/FocusExit.h"
#include "platform/core/StringTable.h"
#include "platform/widgets/AccessibleCheckList.h"
#include "platform/widgets/CodePageValidator.h"
#include "ui/PictureNumber.h"
#include "ui/WindowStrings.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int ProfileItemHeight = 13;

} // namespace

void TFMain::setUpPanel()
{
    for (int row = 0; row < ChkLstBoxProfiles->count(); ++row)
        ChkLstBoxProfiles->item(row)->setSizeHint(
            QSize(ChkLstBoxProfiles->width(), ProfileItemHeight));

    // The hint beside the picture number says how to type it in hexadecimal; a screen reader
    // reads it with the field.
    EdPicNo->setAccessibleDescription(StaticTextBucks->text());
    // A screen reader hears the profiles as check boxes, and each tick as it is made.
    MakeAccessibleCheckList(ChkLstBoxProfiles);

    EditCopyright->setValidator(new CodePageValidator(AuthorCodePage, EditCopyright));
    connect(SpdBtnCheckAll, &QToolButton::clicked, this,
            Guarded([this] { SpdBtnCheckAllClick(SpdBtnCheckAll); }));
    watchPanelExits();
}

void TFMain::watchPanelExits()
{
    FPanelExits = new FocusExitWatcher(this);
    // Innermost first: a control's exit, then its group's, GrpBoxPropsExit last.
    FPanelExits->addExitHandler(EditCopyright, [this] { EditCopyrightExit(EditCopyright); });
    FPanelExits->addExitHandler(EdPicNo, [this] { EdPicNoExit(EdPicNo); });
    FPanelExits->addExitHandler(GrpBoxVer, [this] { GrpBoxVerExit(GrpBoxVer); });
    FPanelExits->addExitHandler(ChkBoxActiveGlobal,
                                [this] { ChkLstBoxProfilesExit(ChkBoxActiveGlobal); });
    FPanelExits->addExitHandler(ChkLstBoxProfiles,
                                [this] { ChkLstBoxProfilesExit(ChkLstBoxProfiles); });
    FPanelExits->addExitHandler(GrpBoxProps, [this] { GrpBoxPropsExit(GrpBoxProps); });
}

void TFMain::enterPictureMode(int item)
{
    // Hiding the control that has the focus moves the focus on: that is no exit.
    const FocusExitWatcher::Blocker modeSwitch(*FPanelExits);
    GrpBoxPicProps->show();
    GrpBoxPackCopyright->hide();
    GrpBoxVer->hide();
    GrpBoxProps->setTitle(LoadStr(SPicturePropsCaption));

    TPictureEntry entry;
    FDocument->package()->GetItem(std::uint32_t(item), entry);
    EdPicNo->setText(QString::number(entry.PicNo));
    showActivity(entry.Activity);
}

void TFMain::enterPackageMode()
{
    const FocusExitWatcher::Blocker modeSwitch(*FPanelExits);
    GrpBoxPicProps->hide();
    GrpBoxPackCopyright->show();
    GrpBoxVer->show();
    GrpBoxProps->setTitle(LoadStr(SPackagePropsCaption));

    const TGraphicPack &pack = *FDocument->package();
    EditCopyright->setText(AuthorText(pack.Author));
    SpEditVerMin->setValue(pack.Header.VerMinor);
    SpEditVerMaj->setValue(pack.Header.VerMajor);
    showActivity(pack.Header.Activity);
}

void TFMain::showActivity(std::uint16_t activity)
{
    bool global = false;
    TProfileFlags profiles{};
    DecodeActivity(activity, global, profiles);
    ChkBoxActiveGlobal->setChecked(global);
    for (int k = 0; k < int(profiles.size()); ++k)
        ChkLstBoxProfiles->item(k)->setCheckState(profiles[k] ? Qt::Checked : Qt::Unchecked);
}

std::uint16_t TFMain::shownActivity() const
{
    TProfileFlags profiles{};
    for (int k = 0; k < int(profiles.size()); ++k)
        profiles[k] = ChkLstBoxProfiles->item(k)->checkState() == Qt::Checked;
    return EncodeActivity(ChkBoxActiveGlobal->isChecked(), profiles);
}

void TFMain::EditCopyrightExit(QObject * /*Sender*/)
{
    FDocument->setAuthor(AuthorBlock(EditCopyright->text()));
}

void TFMain::EdPicNoExit(QObject * /*Sender*/)
{
    const int item = SelectedItemIndex();
    if (item < 0)
        return;
    const std::uint16_t picNo = PictureNumberFromText(EdPicNo->text());
    TPictureEntry entry;
    FDocument->package()->GetItem(std::uint32_t(item), entry);
    entry.PicNo = picNo;
    FDocument->setEntry(item, entry);
}

void TFMain::GrpBoxVerExit(QObject * /*Sender*/)
{
    // Leaving a spin edit brings a number out of range to its bound; a store while one still
    // has the focus (Enter, or a command) has to ask for that itself.
    SpEditVerMin->interpretText();
    SpEditVerMaj->interpretText();
    FDocument->setVersion(std::uint8_t(SpEditVerMaj->value()), std::uint8_t(SpEditVerMin->value()));
}

void TFMain::ChkLstBoxProfilesExit(QObject * /*Sender*/)
{
    const std::uint16_t activity = shownActivity();
    const int item = SelectedItemIndex();
    if (item < 0) {
        FDocument->setActivity(activity);
        return;
    }
    TPictureEntry entry;
    FDocument->package()->GetItem(std::uint32_t(item), entry);
    entry.Activity = activity;
    FDocument->setEntry(item, entry);
}

void TFMain::storePendingEdit()
{
    FPanelExits->runExitsTowards(GrpBoxProps);
}

bool TFMain::storesOnEnter(const QEvent *event) const
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void TFMain::SpdBtnCheckAllClick(QObject * /*Sender*/)
{
    ChkBoxActiveGlobal->setChecked(true);
    for (int k = 0; k < ChkLstBoxProfiles->count(); ++k)
        ChkLstBoxProfiles->item(k)->setCheckState(Qt::Checked);
    // The button takes no focus, so no exit would ever store the ticks it shows when the
    // focus is elsewhere: it stores them at once, as leaving the activity controls does.
    ChkLstBoxProfilesExit(SpdBtnCheckAll);
}

void TFMain::GrpBoxPropsExit(QObject * /*Sender*/)
{
    // The list shows what was stored already; the row is let go, as Esc lets it go, and the
    // list keeps its place, so that the next arrow key goes on from that row.
    ListViewItemList->selectionModel()->clearSelection();
}
