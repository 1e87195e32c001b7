// The properties panel. With no row of the picture list selected it edits the package (author,
// version, package activity), with one row selected that picture (picture number, activity).
// Values are loaded when a mode is entered and stored when the focus leaves their control or
// group; leaving the panel as a whole rebuilds the list, so that it shows what was stored.

#include "ZMRcreator_M.h"

#include "CodePageValidator.h"
#include "FocusExit.h"
#include "StrToInt.h"
#include "StringTable.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int ProfileItemHeight = 13;
constexpr const char *AuthorCodePage = "windows-1251";

} // namespace

void TFMain::setUpPanel()
{
    for (int row = 0; row < ChkLstBoxProfiles->count(); ++row)
        ChkLstBoxProfiles->item(row)->setSizeHint(
            QSize(ChkLstBoxProfiles->width(), ProfileItemHeight));

    EditCopyright->setValidator(new CodePageValidator(AuthorCodePage, EditCopyright));
    connect(SpdBtnCheckAll, &QToolButton::clicked, this,
            [this] { SpdBtnCheckAllClick(SpdBtnCheckAll); });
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

void TFMain::ListViewItemListSelectItem(QObject * /*Sender*/, int Item, bool Selected)
{
    if (Selected)
        enterPictureMode(Item);
    else
        enterPackageMode();
    emit pictureSelectionChanged(Item, Selected);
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
    GraphicPack->GetItem(std::uint32_t(item), entry);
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

    EditCopyright->setText(AuthorText(GraphicPack->Author));
    SpEditVerMin->setValue(GraphicPack->Header.VerMinor);
    SpEditVerMaj->setValue(GraphicPack->Header.VerMajor);
    showActivity(GraphicPack->Header.Activity);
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
    GraphicPack->Author = AuthorBlock(EditCopyright->text());
}

void TFMain::EdPicNoExit(QObject * /*Sender*/)
{
    const int item = SelectedItemIndex();
    if (item < 0)
        return;
    const int number = StrToInt(EdPicNo->text());
    TPictureEntry entry;
    GraphicPack->GetItem(std::uint32_t(item), entry);
    entry.PicNo = std::uint16_t(number);  // the low 16 bits
    GraphicPack->SetItem(std::uint32_t(item), entry);
}

void TFMain::GrpBoxVerExit(QObject * /*Sender*/)
{
    // The spin edits have brought a number out of range to its bound as they lost the focus.
    const int minor = SpEditVerMin->value();
    const int major = SpEditVerMaj->value();
    GraphicPack->Header.VerMinor = std::uint8_t(minor);
    GraphicPack->Header.VerMajor = std::uint8_t(major);
}

void TFMain::ChkLstBoxProfilesExit(QObject * /*Sender*/)
{
    const std::uint16_t activity = shownActivity();
    const int item = SelectedItemIndex();
    if (item >= 0) {
        TPictureEntry entry;
        GraphicPack->GetItem(std::uint32_t(item), entry);
        entry.Activity = activity;
        GraphicPack->SetItem(std::uint32_t(item), entry);
    } else {
        GraphicPack->Header.Activity = activity;
    }
}

void TFMain::SpdBtnCheckAllClick(QObject * /*Sender*/)
{
    ChkBoxActiveGlobal->setChecked(true);
    for (int k = 0; k < ChkLstBoxProfiles->count(); ++k)
        ChkLstBoxProfiles->item(k)->setCheckState(Qt::Checked);
}

void TFMain::GrpBoxPropsExit(QObject * /*Sender*/)
{
    RefreshItemList();
}
