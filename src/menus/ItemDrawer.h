#pragma once

// Unit ItemDrawer: TItemDrawer, a non-visual component that takes over the painting of the
// menus named in its Menus list and draws them flat: a gutter strip with images and check
// or radio marks, a framed selection, a raised image over a shaded copy of itself.

#include "menus/Canvas.h"
#include "menus/Colors.h"
#include "menus/OwnerDrawMenu.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QWidget;
class TItemDrawer;

// The renderer's own colour set, used for the colour roles while system colours are off.
class TItemColors
{
public:
    TItemColors();
    TItemColors(const TItemColors &) = delete;
    TItemColors &operator=(const TItemColors &) = delete;
    virtual ~TItemColors();

    void Assign(const TItemColors &source);

    TColor MenuBorder() const { return FMenuBorder; }
    TColor MenuFill() const { return FMenuFill; }
    TColor Gutter() const { return FGutter; }
    TColor Selected() const { return FSelected; }
    TColor BorderSelected() const { return FBorderSelected; }
    TColor Text() const { return FText; }
    TColor DisabledText() const { return FDisabledText; }
    TColor CheckBoxRect() const { return FCheckBoxRect; }
    void SetMenuBorder(TColor value) { setColor(FMenuBorder, value); }
    void SetMenuFill(TColor value) { setColor(FMenuFill, value); }
    void SetGutter(TColor value) { setColor(FGutter, value); }
    void SetSelected(TColor value) { setColor(FSelected, value); }
    void SetBorderSelected(TColor value) { setColor(FBorderSelected, value); }
    void SetText(TColor value) { setColor(FText, value); }
    void SetDisabledText(TColor value) { setColor(FDisabledText, value); }
    void SetCheckBoxRect(TColor value) { setColor(FCheckBoxRect, value); }

private:
    static void setColor(TColor &field, TColor value)
    {
        if (field != value)
            field = value;
    }

    TColor FText;
    TColor FBorderSelected;
    TColor FGutter;
    TColor FMenuFill;
    TColor FMenuBorder;
    TColor FSelected;
    TColor FDisabledText;
    TColor FCheckBoxRect;
};

// Custom check and radio marks; an empty bitmap means the built-in mark of its kind.
class TItemBitmaps
{
public:
    TItemBitmaps() = default;
    TItemBitmaps(const TItemBitmaps &) = delete;
    TItemBitmaps &operator=(const TItemBitmaps &) = delete;
    virtual ~TItemBitmaps();

    void Assign(const TItemBitmaps &source);

    const QImage &Radio() const { return FRadio; }
    const QImage &HotRadio() const { return FHotRadio; }
    const QImage &CheckBox() const { return FCheckBox; }
    const QImage &HotCheckBox() const { return FHotCheckBox; }
    void SetRadio(const QImage &value) { copyInto(FRadio, value); }
    void SetHotRadio(const QImage &value) { copyInto(FHotRadio, value); }
    void SetCheckBox(const QImage &value) { copyInto(FCheckBox, value); }
    void SetHotCheckBox(const QImage &value) { copyInto(FHotCheckBox, value); }

private:
    static void copyInto(QImage &owned, const QImage &value)
    {
        if (&owned != &value)
            owned = value;
    }

    QImage FRadio;
    QImage FHotRadio;
    QImage FCheckBox;
    QImage FHotCheckBox;
};

// The eight colour roles, in this order.
enum class TItemColorRole {
    MenuBorder,
    MenuFill,
    Gutter,
    Selected,
    BorderSelected,
    Text,
    DisabledText,
    CheckBoxRect
};

// Told after each item has been drawn: the renderer, the item, the owner-draw state as the
// platform passed it.
using TDrawItemEvent = std::function<void(QObject *Sender, QAction *Item, TOwnerDrawState State)>;

class TItemDrawer : public QObject
{
    Q_OBJECT

public:
    explicit TItemDrawer(QObject *AOwner);
    ~TItemDrawer() override;

    // Names of the menus to take over. Filling the list member by member hooks nothing;
    // SetMenus copies the names and hooks at once.
    QStringList &Menus() { return FMenus; }
    void SetMenus(const QStringList &value);
    TItemBitmaps &Bitmaps() { return FBitmaps; }
    void SetBitmaps(const TItemBitmaps &value) { FBitmaps.Assign(value); }
    TItemColors &Colors() { return FColors; }
    void SetColors(const TItemColors &value) { FColors.Assign(value); }
    TFont &Font() { return FFont; }
    void SetFont(const TFont &value) { FFont.Assign(value); }

    bool UseSystemColors() const { return FUseSystemColors; }
    void SetUseSystemColors(bool value) { setFlag(FUseSystemColors, value); }
    bool UseSystemFont() const { return FUseSystemFont; }
    void SetUseSystemFont(bool value) { setFlag(FUseSystemFont, value); }
    bool ImageShadows() const { return FImageShadows; }
    void SetImageShadows(bool value) { setFlag(FImageShadows, value); }
    bool CheckboxRect() const { return FCheckboxRect; }
    void SetCheckboxRect(bool value) { setFlag(FCheckboxRect, value); }
    bool RadioRect() const { return FRadioRect; }
    void SetRadioRect(bool value) { setFlag(FRadioRect, value); }
    bool DrawDisabledSelRect() const { return FDrawDisabledSelRect; }
    void SetDrawDisabledSelRect(bool value) { setFlag(FDrawDisabledSelRect, value); }
    const TDrawItemEvent &OnDrawItem() const { return FOnDrawItem; }
    void SetOnDrawItem(TDrawItemEvent value) { FOnDrawItem = std::move(value); }

    // Hooks the named menus, and re-hooks them before every item that is drawn from then on.
    void Attach();
    void HookMenus();

    TColor GetRoleColor(TItemColorRole role) const;
    QFont GetItemFont() const;
    int GetItemHeight() const;

    // The handlers installed on hooked items.
    void HandleDrawItem(QAction *Sender, TCanvas &ACanvas, const TRect &ARect,
                        TOwnerDrawState State);
    void HandleMeasureItem(QAction *Sender, TCanvas &ACanvas, int &Width, int &Height);

    void DrawMenuBarItem(QAction *Item, TCanvas &ACanvas, TOwnerDrawState State, TRect ARect);
    void DrawPopupItem(QAction *Item, TCanvas &ACanvas, TOwnerDrawState State, TRect ARect);

private:
    static void setFlag(bool &field, bool value)
    {
        if (field != value)
            field = value;
    }
    QImage markFor(const QAction *item, bool hot) const;
    QImage pictureFor(const QAction *item, bool hot, qreal pixelRatio) const;
    void paintCheckSquare(TCanvas &canvas, int left, int gutter, int middle) const;
    void paintShadow(TCanvas &canvas, const QImage &picture, int left, int gutter,
                     int middle) const;
    void drawGutterPicture(TCanvas &canvas, const QAction *item, bool selected, int left,
                           int gutter, int middle) const;
    void giveItemFont(TCanvas &canvas, const QAction *item);
    // The canvas's TextWidth of the text in the canvas's font, kept per font, resolution and
    // text: Qt measures every item of a menu several times before it first shows, and each
    // measuring shaped the texts anew.
    int textWidth(TCanvas &canvas, const QString &text) const;
    // The menu of that name on the renderer's own form, else the first of that name anywhere.
    QWidget *findOwnMenu(const QString &name) const;
    // A menu bar measures its items in the font in use, as the renderer draws their captions.
    void measureBarInItemFont(QWidget *menu);

    bool FUseSystemColors = true;
    bool FImageShadows = true;
    TItemBitmaps FBitmaps;
    TItemColors FColors;
    QStringList FMenus;
    QImage FDefaultRadio;
    QImage FDefaultHotRadio;
    QImage FDefaultCheckBox;
    QImage FDefaultHotCheckBox;
    bool FCheckboxRect = true;
    bool FUseSystemFont = true;
    TFont FFont;
    bool FRadioRect = false;
    bool FDrawDisabledSelRect = true;
    TDrawItemEvent FOnDrawItem;
    bool FReattach = false;

    struct TextKey
    {
        QFont font;
        int dpi;
        QString text;
        friend bool operator==(const TextKey &, const TextKey &) = default;
        friend size_t qHash(const TextKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.font, key.dpi, key.text);
        }
    };
    mutable QHash<TextKey, int> FTextWidths;
    // GetItemHeight's answer and the font it was measured in.
    mutable std::optional<std::pair<QFont, int>> FItemHeight;
};

// The menu (a menu bar, or a popup menu that hangs in no other menu) of that name on the
// first form, in the form list's order, that owns a menu of that name; nullptr when none.
QWidget *FindMenu(const QString &name);
// Installs the renderer's draw handler on the item, its measure handler too unless the item
// sits on a menu bar, and does the same for every sub-item. Nothing for no item.
void HookItem(QAction *Item, TItemDrawer *Drawer);
TColor GrayColor(TColor color);
TColor DarkenColor(TColor color, int percent);
TColor LightenColor(TColor color, int percent);
// The caption without its accelerator marks, for measuring: "&" goes, "&&" leaves one "&",
// and an "&" in the last place stays.
QString StripAmpersands(const QString &caption);
