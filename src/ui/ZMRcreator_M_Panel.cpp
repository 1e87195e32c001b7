// The properties panel. With no row of the picture list selected it edits the package (author,
// version, package activity), with one row selected that picture (picture number, activity).
// Values are loaded when a mode is entered and stored when the focus leaves their control or
// group; leaving the panel as a whole rebuilds the list, so that it shows what was stored.

#include "ui/ZMRcreator_M.h"

#include "package/PackageLayout.h"
#include "platform/app/FocusExit.h"
#include "platform/core/StringTable.h"
#include "platform/widgets/CodePageValidator.h"
#include "ui/PictureListModel.h"
#include "ui/PictureNumber.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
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
    const TAuthorBlock author = AuthorBlock(EditCopyright->text());
    TAuthorBlock &stored = FDocument->package()->Author;
    if (author == stored)
        return;
    stored = author;
    FDocument->setPackModified(true);
}

void TFMain::EdPicNoExit(QObject * /*Sender*/)
{
    const int item = SelectedItemIndex();
    if (item < 0)
        return;
    const std::uint16_t picNo = PictureNumberFromText(EdPicNo->text());
    TPictureEntry entry;
    FDocument->package()->GetItem(std::uint32_t(item), entry);
    if (entry.PicNo == picNo)
        return;
    entry.PicNo = picNo;
    storeEntry(item, entry);
}

void TFMain::GrpBoxVerExit(QObject * /*Sender*/)
{
    // Leaving a spin edit brings a number out of range to its bound; a store while one still
    // has the focus (Enter, or a command) has to ask for that itself.
    SpEditVerMin->interpretText();
    SpEditVerMaj->interpretText();
    const auto minor = std::uint8_t(SpEditVerMin->value());
    const auto major = std::uint8_t(SpEditVerMaj->value());
    TPackHeader &header = FDocument->package()->Header;
    if (header.VerMinor == minor && header.VerMajor == major)
        return;
    header.VerMinor = minor;
    header.VerMajor = major;
    FDocument->setPackModified(true);
}

void TFMain::ChkLstBoxProfilesExit(QObject * /*Sender*/)
{
    const std::uint16_t activity = shownActivity();
    const int item = SelectedItemIndex();
    if (item >= 0) {
        TPictureEntry entry;
        FDocument->package()->GetItem(std::uint32_t(item), entry);
        if (entry.Activity == activity)
            return;
        entry.Activity = activity;
        storeEntry(item, entry);
    } else if (std::uint16_t &stored = FDocument->package()->Header.Activity; stored != activity) {
        stored = activity;
        FDocument->setPackModified(true);
    }
}

void TFMain::storeEntry(int item, const TPictureEntry &entry)
{
    FDocument->setEntry(item, entry);
    FListModel->setRow(item, entry);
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
    RefreshItemList();
}
