#pragma once

// The properties panel GrpBoxProps: with no picture chosen it edits the package (author, version,
// package activity), with one picture chosen that picture (picture number, activity). It owns
// its controls (laid out in PropertiesPanel.ui), loads their values from the document when a
// mode is entered and stores each value into the document when asked to; the window it sits in
// says when (the exit events below) and which picture.

#include "platform/core/EventFilter.h"

#include <QGroupBox>

#include <cstdint>
#include <functional>
#include <memory>

class FocusExitWatcher;
class PackageDocument;
namespace Ui {
class PropertiesPanel;
}

class PropertiesPanel : public QGroupBox
{
    Q_OBJECT

public:
    explicit PropertiesPanel(QWidget *parent = nullptr);
    ~PropertiesPanel() override;

    // The panel's events, handled by the window as a form handles its components' events; each
    // is given the control it comes from. The exits run when the keyboard focus moves from the
    // control, or from any control inside the group, to a control of the window outside it,
    // innermost first, so that a control's store runs before its group's and the panel's exit
    // comes last. Setting a value from code raises nothing.
    using Handler = std::function<void(QObject *sender)>;
    struct Events
    {
        Handler editCopyrightExit;     // the author
        Handler edPicNoExit;           // the picture number
        Handler grpBoxVerExit;         // the version group, not each of its spin edits
        Handler chkLstBoxProfilesExit; // the global check box and the profile list alike
        Handler spdBtnCheckAllClick;   // "Установить все", which takes no focus
        Handler grpBoxPropsExit;       // the panel as a whole, after every store
    };

    // The document whose package the panel shows and changes, and the window's handlers. Given
    // once, by the window the panel sits in, before the panel is shown.
    void attach(PackageDocument *document, Events events);

    // Puts the panel's controls into the window's tab order right after `previous`, in the
    // panel's own order: the global check box, the profiles, the picture number, the author, the
    // major and the minor version. Hidden controls are passed over as Tab goes.
    void setTabOrderAfter(QWidget *previous);

    // Package mode: the author, the version and the package's activity, loaded from the package.
    void showPackage();
    // Picture mode for entry `index` of the package: its number and its activity.
    void showPicture(int index);

    // The stores, each writing what its controls show into the document; `index` is the entry
    // of the picture chosen, or -1 when none is. The picture number is stored only into a
    // picture; a text that is not a number in range raises, and the entry keeps its number.
    void storeAuthor();
    void storePictureNumber(int index);
    void storeVersion();
    // Into the picture's entry, or the package's own activity when no picture is chosen.
    void storeActivity(int index);
    // Ticks the global box and every profile; stores nothing.
    void checkAll();

    // Stores the value of the panel control that has the focus, as leaving the panel would
    // (for a spin edit, the version group's store), without moving the focus. Nothing happens
    // when the focus is elsewhere; what a store raises reaches the caller.
    void storePendingEdit();

private:
    void setUpControls();
    void watchExits();
    void showActivity(std::uint16_t activity);
    std::uint16_t shownActivity() const;
    void switchGroups(bool pictureMode);

    std::unique_ptr<Ui::PropertiesPanel> FUi;
    PackageDocument *FDocument = nullptr;
    Events FEvents;
    FocusExitWatcher *FExits = nullptr;
    // The Enter key's filters on the edit fields, which call into the panel. Declared last, so
    // that they go first, while the rest of the panel is still whole.
    EventFilters FEventFilters;
};
