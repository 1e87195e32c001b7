#pragma once

// Owner-drawn menus. A menu item (a QAction in a menu bar or a menu) may carry a draw
// handler and a measure handler. A menu bar or menu of the classes below that is owner-drawn
// (its own ownerDraw flag, or that of the bar or menu it hangs in) hands the painting of such
// an item to its draw handler, and the size of an item in a drop-down to its measure handler.

#include "menus/Canvas.h"

#include <QImage>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <optional>

class QAction;
class QStyleOptionMenuItem;

// The Windows owner-draw state flags; only these two are passed.
using TOwnerDrawState = unsigned;
constexpr TOwnerDrawState odSelected = 0x0001;
constexpr TOwnerDrawState odHotLight = 0x0040;

using TAdvancedDrawItemEvent = std::function<void(QAction *Sender, TCanvas &ACanvas,
                                                  const TRect &ARect, TOwnerDrawState State)>;
using TMenuMeasureItemEvent =
    std::function<void(QAction *Sender, TCanvas &ACanvas, int &Width, int &Height)>;

void SetOnAdvancedDrawItem(QAction *item, TAdvancedDrawItemEvent handler);
void SetOnMeasureItem(QAction *item, TMenuMeasureItemEvent handler);
TAdvancedDrawItemEvent OnAdvancedDrawItem(const QAction *item);
TMenuMeasureItemEvent OnMeasureItem(const QAction *item);
// Who installed the item's handlers, as its installer says (SetItemHandlersOwner); null once
// either handler has been set apart (SetOnAdvancedDrawItem, SetOnMeasureItem), and for none.
void SetItemHandlersOwner(QAction *item, const QObject *owner);
const QObject *ItemHandlersOwner(const QAction *item);

// What the drawing code asks of a menu item.
// An item of a menu bar (its action sits in a QMenuBar).
bool IsMenuBarItem(const QAction *item);
// A separator line.
bool IsLine(const QAction *item);
// The default item of a menu it belongs to (shown bold).
bool IsDefaultItem(const QAction *item);
// The sub-items of an item with a drop-down; empty for a command.
QList<QAction *> SubItems(const QAction *item);
// The item's own bitmap: an image stored in its "Bitmap" property; null when none.
QImage ItemBitmap(const QAction *item);
void SetItemBitmap(QAction *item, const QImage &bitmap);
// Whether the item has an image-list picture, and that picture at the list's image size
// (16 × 16 device-independent pixels), on a transparent background, rendered for a device
// pixel ratio so that it stays sharp at any scale. Its bottom-left pixel is the transparent
// background.
bool HasImageListImage(const QAction *item);
QImage ImageListImage(const QAction *item, qreal devicePixelRatio = 1.0);
// The shortcut as text with English key names ("Ctrl+N"); empty when there is none.
QString ShortCutToText(const QAction *item);

class OwnerDrawMenu : public QMenu
{
    Q_OBJECT
    Q_PROPERTY(bool ownerDraw READ ownerDraw WRITE setOwnerDraw)

public:
    explicit OwnerDrawMenu(QWidget *parent = nullptr);
    explicit OwnerDrawMenu(const QString &title, QWidget *parent = nullptr);

    bool ownerDraw() const { return FOwnerDraw; }
    void setOwnerDraw(bool ownerDraw) { FOwnerDraw = ownerDraw; }
    // Owner-drawn itself or through the bar or menu it belongs to.
    bool isOwnerDrawn() const;
    // The item of the style option that Qt prepared last; Qt prepares one right before it
    // measures or paints an item.
    const QAction *styledAction() const { return FStyledAction; }
    // The width Qt adds to every item for the widest shortcut text. Measured once and kept
    // until an item or the menu's font or style changes: Qt asks for every item's size.
    int shortcutColumnWidth() const;

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
    void actionEvent(QActionEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setUp();
    int measureShortcutColumn() const;

    bool FOwnerDraw = false;
    mutable const QAction *FStyledAction = nullptr;
    mutable std::optional<int> FShortcutColumnWidth;
};

// The font that the captions of a menu bar's items are drawn in.
using TItemFontSource = std::function<QFont()>;

class OwnerDrawMenuBar : public QMenuBar
{
    Q_OBJECT
    Q_PROPERTY(bool ownerDraw READ ownerDraw WRITE setOwnerDraw)

public:
    explicit OwnerDrawMenuBar(QWidget *parent = nullptr);

    bool ownerDraw() const { return FOwnerDraw; }
    void setOwnerDraw(bool ownerDraw) { FOwnerDraw = ownerDraw; }
    const QAction *styledAction() const { return FStyledAction; }

    // The bar measures its items in the font their captions are drawn in, asked anew before
    // every painting of the bar, so that a change of that font re-measures the items.
    void setItemFontSource(TItemFontSource source);
    // Takes the source's font now; nothing when it is unchanged or there is no source.
    void refreshItemFont();

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool FOwnerDraw = false;
    mutable const QAction *FStyledAction = nullptr;
    TItemFontSource FItemFontSource;
    std::optional<QFont> FItemFont;
};
