#include "menus/ItemDrawer.h"

#include "platform/app/Forms.h"
#include "platform/core/Exceptions.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int MinimumItemHeight = 22;
constexpr int SeparatorHeight = 7;
// Right of the gutter before the caption, between caption and shortcut, after the shortcut.
constexpr int CaptionIndent = 8;
constexpr int ShortcutGap = 12;
constexpr int ShortcutMargin = 18;

// The built-in marks, compiled in: Qt reads an XPM array itself, without looking for an image
// format plugin, which would cost the program's start-up more than the marks.
#include "CHKBOX.xpm"
#include "CHKBOXHOT.xpm"
#include "RADIO.xpm"
#include "RADIOHOT.xpm"

// A built-in mark; one that does not read fails the creation.
QImage loadMark(const char *const xpm[], const QString &name)
{
    const QImage mark(xpm);
    if (mark.isNull())
        throw Exception(QStringLiteral("Resource %1 not found").arg(name));
    return mark.convertToFormat(QImage::Format_ARGB32);
}

bool isRadioItem(const QAction *item)
{
    const QActionGroup *group = item->actionGroup();
    return group && group->exclusionPolicy() != QActionGroup::ExclusionPolicy::None;
}

bool hasVisibleSubItems(const QAction *item)
{
    for (const QAction *sub : SubItems(item)) {
        if (sub->isVisible())
            return true;
    }
    return false;
}

// A popup menu hangs in no menu bar and no other menu; a menu that does is an item's drop-down.
bool isPopupMenu(const QMenu *menu)
{
    for (const QObject *owner : menu->menuAction()->associatedObjects()) {
        if (qobject_cast<const QMenu *>(owner) || qobject_cast<const QMenuBar *>(owner))
            return false;
    }
    return true;
}

QWidget *asMenu(QObject *component)
{
    if (auto *bar = qobject_cast<QMenuBar *>(component))
        return bar;
    auto *menu = qobject_cast<QMenu *>(component);
    return menu && isPopupMenu(menu) ? menu : nullptr;
}

QRgb bottomLeftPixel(const QImage &image)
{
    return image.pixel(0, image.height() - 1);
}

// Every pixel that differs from `key` gets `color`, column by column; alpha is kept.
void paintSilhouette(QImage &image, QRgb key, TColor color)
{
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != key)
                SetPixelColor(image, x, y, color);
        }
    }
}

// Every pixel that differs from `key` becomes the average of its grey and `base`.
void greyOut(QImage &image, QRgb key, TColor base)
{
    const TColor rgb = ColorToRGB(base);
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) == key)
                continue;
            const int grey = RedOf(GrayColor(PixelColor(image, x, y)));
            SetPixelColor(image, x, y,
                          ColorFromRGB((grey + RedOf(rgb)) / 2, (grey + GreenOf(rgb)) / 2,
                                       (grey + BlueOf(rgb)) / 2));
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// TItemColors, TItemBitmaps

TItemColors::TItemColors()
    : FText(clBlack), FBorderSelected(ColorFromRGB(10, 36, 106)),
      FGutter(ColorFromRGB(219, 216, 209)), FMenuFill(ColorFromRGB(249, 248, 247)),
      FMenuBorder(ColorFromRGB(102, 102, 102)), FSelected(ColorFromRGB(182, 189, 210)),
      FDisabledText(ColorFromRGB(166, 166, 166)), FCheckBoxRect(ColorFromRGB(212, 212, 216))
{}

TItemColors::~TItemColors() = default;

void TItemColors::Assign(const TItemColors &source)
{
    if (&source == this)
        return;
    SetMenuBorder(source.FMenuBorder);
    SetMenuFill(source.FMenuFill);
    SetGutter(source.FGutter);
    SetSelected(source.FSelected);
    SetBorderSelected(source.FBorderSelected);
    SetText(source.FText);
    SetDisabledText(source.FDisabledText);
    SetCheckBoxRect(source.FCheckBoxRect);
}

TItemBitmaps::~TItemBitmaps() = default;

void TItemBitmaps::Assign(const TItemBitmaps &source)
{
    if (&source == this)
        return;
    SetRadio(source.FRadio);
    SetHotRadio(source.FHotRadio);
    SetCheckBox(source.FCheckBox);
    SetHotCheckBox(source.FHotCheckBox);
}

// ---------------------------------------------------------------------------------------
// Functions of the unit

QWidget *FindMenu(const QString &name)
{
    for (QWidget *form : Screen::Forms()) {
        if (QWidget *menu = asMenu(FindComponent(form, name)))
            return menu;
    }
    return nullptr;
}

void HookItem(QAction *Item, TItemDrawer *Drawer)
{
    if (!Item)
        return;
    // The renderer hooks its menus again before every item it draws: an item that holds its
    // handlers from the last time keeps them (the renderer's own work, on every drawing).
    const bool barItem = IsMenuBarItem(Item);
    if (ItemHandlersOwner(Item) != Drawer || !Drawer || (!barItem && !OnMeasureItem(Item))) {
        const QPointer<TItemDrawer> drawer(Drawer);
        SetOnAdvancedDrawItem(Item, [drawer](QAction *sender, TCanvas &canvas, const TRect &rect,
                                             TOwnerDrawState state) {
            if (drawer)
                drawer->HandleDrawItem(sender, canvas, rect, state);
        });
        if (!barItem) {
            SetOnMeasureItem(Item,
                             [drawer](QAction *sender, TCanvas &canvas, int &width, int &height) {
                                 if (drawer)
                                     drawer->HandleMeasureItem(sender, canvas, width, height);
                             });
        }
        SetItemHandlersOwner(Item, Drawer);
    }
    for (QAction *sub : SubItems(Item))
        HookItem(sub, Drawer);
}

TColor GrayColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    const int value = (RedOf(rgb) + GreenOf(rgb) + BlueOf(rgb)) / 3;
    return ColorFromRGB(value, value, value);
}

TColor DarkenColor(TColor color, int percent)
{
    const TColor rgb = ColorToRGB(color);
    auto darken = [percent](int x) { return x - MulDiv(x, percent, 100); };
    return ColorFromRGB(darken(RedOf(rgb)), darken(GreenOf(rgb)), darken(BlueOf(rgb)));
}

TColor LightenColor(TColor color, int percent)
{
    const TColor rgb = ColorToRGB(color);
    auto lighten = [percent](int x) { return x + MulDiv(255 - x, percent, 100); };
    return ColorFromRGB(lighten(RedOf(rgb)), lighten(GreenOf(rgb)), lighten(BlueOf(rgb)));
}

QString StripAmpersands(const QString &caption)
{
    QString text = caption;
    qsizetype i = 0;
    // The last character is never looked at: a trailing "&" stays.
    while (i < text.size() - 1) {
        if (text.at(i) == QLatin1Char('&')) {
            text.remove(i, 1);
            if (text.at(i) == QLatin1Char('&'))
                ++i;
        } else {
            ++i;
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------
// TItemDrawer

TItemDrawer::TItemDrawer(QObject *AOwner) : QObject(AOwner)
{
    FFont.Font = QApplication::font();
    FFont.Color = clWindowText;
    FDefaultRadio = loadMark(radio, QStringLiteral("RADIO"));
    FDefaultHotRadio = loadMark(radiohot, QStringLiteral("RADIOHOT"));
    FDefaultCheckBox = loadMark(chkbox, QStringLiteral("CHKBOX"));
    FDefaultHotCheckBox = loadMark(chkboxhot, QStringLiteral("CHKBOXHOT"));
}

TItemDrawer::~TItemDrawer() = default;

void TItemDrawer::SetMenus(const QStringList &value)
{
    if (&value != &FMenus)
        FMenus = value;
    HookMenus();
}

void TItemDrawer::Attach()
{
    HookMenus();
    FReattach = true;
}

void TItemDrawer::HookMenus()
{
    for (const QString &name : FMenus) {
        QWidget *menu = findOwnMenu(name);
        if (!menu)
            continue;
        measureBarInItemFont(menu);
        // The menu's own items stand for its root item, which Qt does not have.
        for (QAction *item : menu->actions())
            HookItem(item, this);
    }
}

QWidget *TItemDrawer::findOwnMenu(const QString &name) const
{
    // The menu of that name on the renderer's own form comes first, so that a second window
    // of the same layout draws its own menu, not the first window's.
    const auto *owner = qobject_cast<const QWidget *>(parent());
    if (QWidget *menu = owner ? asMenu(FindComponent(owner->window(), name)) : nullptr)
        return menu;
    return FindMenu(name);
}

void TItemDrawer::measureBarInItemFont(QWidget *menu)
{
    auto *bar = qobject_cast<OwnerDrawMenuBar *>(menu);
    if (!bar)
        return;
    const QPointer<TItemDrawer> drawer(this);
    // Without bold: a default item's caption is measured like the others.
    bar->setItemFontSource([drawer, bar] { return drawer ? drawer->GetItemFont() : bar->font(); });
}

TColor TItemDrawer::GetRoleColor(TItemColorRole role) const
{
    if (!FUseSystemColors) {
        switch (role) {
        case TItemColorRole::MenuBorder:
            return FColors.MenuBorder();
        case TItemColorRole::MenuFill:
            return FColors.MenuFill();
        case TItemColorRole::Gutter:
            return FColors.Gutter();
        case TItemColorRole::Selected:
            return FColors.Selected();
        case TItemColorRole::BorderSelected:
            return FColors.BorderSelected();
        case TItemColorRole::Text:
            return FColors.Text();
        case TItemColorRole::DisabledText:
            return FColors.DisabledText();
        case TItemColorRole::CheckBoxRect:
            return FColors.CheckBoxRect();
        }
        return clBlack;
    }
    switch (role) {
    case TItemColorRole::MenuBorder:
        return clBtnShadow;
    case TItemColorRole::MenuFill:
        return LightenColor(clMenu, 82);
    case TItemColorRole::Gutter:
        return LightenColor(clBtnFace, 16);
    case TItemColorRole::Selected:
        return LightenColor(clHighlight, 70);
    case TItemColorRole::BorderSelected:
        return clHighlight;
    case TItemColorRole::Text:
        return clMenuText;
    case TItemColorRole::DisabledText:
        return clGrayText;
    case TItemColorRole::CheckBoxRect:
        return LightenColor(clBtnFace, 24);
    }
    return clBlack;
}

QFont TItemDrawer::GetItemFont() const
{
    return FUseSystemFont ? Screen::MenuFont() : FFont.Font;
}

int TItemDrawer::GetItemHeight() const
{
    // Asked for every item measured and drawn: measured once per font.
    const QFont font = GetItemFont();
    if (FItemHeight && FItemHeight->first == font)
        return FItemHeight->second;
    QImage scratch(1, 1, QImage::Format_ARGB32);
    QPainter painter(&scratch);
    TCanvas canvas(painter);
    canvas.Font.Font = font;
    const int height = canvas.TextHeight(QStringLiteral("M")) + 4;
    FItemHeight.emplace(font, height <= MinimumItemHeight ? MinimumItemHeight : height);
    return FItemHeight->second;
}

int TItemDrawer::textWidth(TCanvas &canvas, const QString &text) const
{
    const QPaintDevice *device = canvas.Painter().device();
    TextKey key{canvas.Font.Font, device ? device->logicalDpiY() : 0, text};
    if (const auto found = FTextWidths.constFind(key); found != FTextWidths.cend())
        return *found;
    // Menus hold a few dozen texts; a program that keeps changing them starts over now and then.
    if (FTextWidths.size() >= 512)
        FTextWidths.clear();
    const int width = canvas.TextWidth(text);
    FTextWidths.insert(std::move(key), width);
    return width;
}

void TItemDrawer::HandleDrawItem(QAction *Sender, TCanvas &ACanvas, const TRect &ARect,
                                 TOwnerDrawState State)
{
    // Qt tells the renderer nothing when an item is added to a hooked menu, nor when a listed
    // menu that was not there at Attach is created: such an item has no handlers and would be
    // drawn in Qt's own style among the flat ones. Hooking the named menus again before each
    // item hooks it as soon as any hooked item is painted; hooking an item again only replaces
    // its handlers.
    if (FReattach)
        HookMenus();
    if (IsMenuBarItem(Sender))
        DrawMenuBarItem(Sender, ACanvas, State, ARect);
    else
        DrawPopupItem(Sender, ACanvas, State, ARect);
    if (FOnDrawItem)
        FOnDrawItem(this, Sender, State);
}

void TItemDrawer::HandleMeasureItem(QAction *Sender, TCanvas &ACanvas, int &Width, int &Height)
{
    ACanvas.Font.Font = GetItemFont();
    Width = textWidth(ACanvas, StripAmpersands(Sender->text())) + GetItemHeight()
            + textWidth(ACanvas, ShortCutToText(Sender)) + CaptionIndent + ShortcutGap
            + ShortcutMargin;
    Height = IsLine(Sender) ? SeparatorHeight : GetItemHeight();
}

void TItemDrawer::giveItemFont(TCanvas &canvas, const QAction *item)
{
    canvas.Font.Font = GetItemFont();
    canvas.Font.Color = GetRoleColor(item->isEnabled() ? TItemColorRole::Text
                                                       : TItemColorRole::DisabledText);
    if (IsDefaultItem(item))
        canvas.Font.SetBold(true);
}

void TItemDrawer::DrawMenuBarItem(QAction *Item, TCanvas &ACanvas, TOwnerDrawState State,
                                  TRect ARect)
{
    const auto [L, T, R, B] = ARect;
    const bool enabled = Item->isEnabled();
    const bool selected = State & odSelected;
    const bool hot = (State & odHotLight) || (selected && !hasVisibleSubItems(Item));
    const bool open = !hot && selected && enabled;

    ACanvas.BrushStyle = TBrushStyle::bsSolid;
    if (hot && enabled) {
        ACanvas.BrushColor = GetRoleColor(TItemColorRole::Selected);
        ACanvas.PenColor = GetRoleColor(TItemColorRole::BorderSelected);
        ACanvas.Rectangle(L, T, R, B);
    } else if (open) {
        // The inside takes the gutter's colour, the frame stays open towards the drop-down.
        const TColor gutter = GetRoleColor(TItemColorRole::Gutter);
        ACanvas.BrushColor = gutter;
        ACanvas.PenColor = gutter;
        ACanvas.Rectangle(L, T, R, B);
        ACanvas.PenColor = GetRoleColor(TItemColorRole::MenuBorder);
        ACanvas.MoveTo(L, B - 1);
        ACanvas.LineTo(L, T);
        ACanvas.LineTo(R - 1, T);
        ACanvas.LineTo(R - 1, B - 1);
    } else {
        ACanvas.BrushColor = clBtnFace;
        ACanvas.PenColor = clBtnFace;
        ACanvas.Rectangle(L, T, R, B);
    }

    ACanvas.BrushStyle = TBrushStyle::bsClear;
    giveItemFont(ACanvas, Item);
    const QString caption = Item->text();
    const int w = ACanvas.TextWidth(StripAmpersands(caption));
    const int h = ACanvas.TextHeight(QStringLiteral("M"));
    const int x = L + (R - L) / 2 - w / 2;
    const int y = T + (B - T) / 2 - h / 2 - 1;
    ACanvas.DrawCaption(caption, {x, y, R, B});
}

QImage TItemDrawer::markFor(const QAction *item, bool hot) const
{
    if (isRadioItem(item)) {
        const QImage &custom = hot ? FBitmaps.HotRadio() : FBitmaps.Radio();
        return !custom.isNull() ? custom : (hot ? FDefaultHotRadio : FDefaultRadio);
    }
    const QImage &custom = hot ? FBitmaps.HotCheckBox() : FBitmaps.CheckBox();
    return !custom.isNull() ? custom : (hot ? FDefaultHotCheckBox : FDefaultCheckBox);
}

// The picture of a drop-down item: its own bitmap; else, for a checked item, its mark; else its
// image-list image; a null image when it has none. A checked item never shows its image-list
// image.
QImage TItemDrawer::pictureFor(const QAction *item, bool hot, qreal pixelRatio) const
{
    const QImage own = ItemBitmap(item);
    if (!own.isNull())
        return own;
    if (item->isChecked())
        return markFor(item, hot);
    return HasImageListImage(item) ? ImageListImage(item, pixelRatio) : QImage();
}

// The square in the gutter behind a check mark, one pixel from its left edge.
void TItemDrawer::paintCheckSquare(TCanvas &canvas, int left, int gutter, int middle) const
{
    const int side = gutter - 2;
    const int top = middle - side / 2;
    canvas.BrushColor = GetRoleColor(TItemColorRole::CheckBoxRect);
    canvas.PenColor = GetRoleColor(TItemColorRole::BorderSelected);
    canvas.Rectangle(left + 1, top, left + 1 + side, top + side);
}

// The picture's flat silhouette, one pixel right of and below the picture's centred place.
void TItemDrawer::paintShadow(TCanvas &canvas, const QImage &picture, int left, int gutter,
                              int middle) const
{
    QImage shade = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = bottomLeftPixel(shade);
    paintSilhouette(shade, key, DarkenColor(GetRoleColor(TItemColorRole::Selected), 20));
    const QSize size = LogicalSize(shade);
    canvas.DrawTransparent(left + (gutter - size.width()) / 2 + 1, middle - size.height() / 2 + 1,
                           shade, key);
}

// What the gutter shows, in the order it is painted: the square behind a check mark, the
// shaded copy under a selected picture, the picture itself (greyed when the item is disabled).
void TItemDrawer::drawGutterPicture(TCanvas &canvas, const QAction *item, bool selected, int left,
                                    int gutter, int middle) const
{
    const bool enabled = item->isEnabled();
    const bool checked = item->isChecked();
    if (checked && enabled && !selected && (isRadioItem(item) ? FRadioRect : FCheckboxRect))
        paintCheckSquare(canvas, left, gutter, middle);
    QImage picture = pictureFor(item, selected && enabled, canvas.PixelRatio());
    if (picture.isNull())
        return;
    // With its shaded copy under it, the picture stands a pixel up and left of its place.
    int raise = 0;
    if (!checked && selected && enabled && FImageShadows) {
        paintShadow(canvas, picture, left, gutter, middle);
        raise = -1;
    }
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = bottomLeftPixel(picture);
    if (!enabled)
        greyOut(picture, key, GetRoleColor(TItemColorRole::Gutter));
    const QSize size = LogicalSize(picture);
    canvas.DrawTransparent(left + (gutter - size.width()) / 2 + raise,
                           middle - size.height() / 2 + raise, picture, key);
}

void TItemDrawer::DrawPopupItem(QAction *Item, TCanvas &ACanvas, TOwnerDrawState State, TRect ARect)
{
    const auto [L, T, R, B] = ARect;
    const bool selected = State & odSelected;
    const bool enabled = Item->isEnabled();
    const int H = GetItemHeight();
    const int M = T + (B - T) / 2;

    // Background: the selection covers the gutter too.
    ACanvas.BrushStyle = TBrushStyle::bsSolid;
    if (selected && enabled) {
        ACanvas.BrushColor = GetRoleColor(TItemColorRole::Selected);
        ACanvas.PenColor = GetRoleColor(TItemColorRole::BorderSelected);
        ACanvas.Rectangle(L, T, R, B);
    } else {
        ACanvas.BrushColor = ACanvas.PenColor = GetRoleColor(TItemColorRole::Gutter);
        ACanvas.Rectangle(L, T, L + H, B);
        ACanvas.BrushColor = ACanvas.PenColor = GetRoleColor(TItemColorRole::MenuFill);
        ACanvas.Rectangle(L + H, T, R, B);
        if (selected && FDrawDisabledSelRect) {
            ACanvas.BrushStyle = TBrushStyle::bsClear;
            ACanvas.PenColor = GetRoleColor(TItemColorRole::BorderSelected);
            ACanvas.Rectangle(L, T, R, B);
            ACanvas.BrushStyle = TBrushStyle::bsSolid;
        }
    }

    const bool separator = IsLine(Item);
    if (!separator)
        drawGutterPicture(ACanvas, Item, selected, L, H, M);

    ACanvas.BrushStyle = TBrushStyle::bsClear;
    if (separator) {
        ACanvas.PenColor = GetRoleColor(TItemColorRole::Gutter);
        ACanvas.MoveTo(L + H, M);
        ACanvas.LineTo(R, M);
        return;
    }

    giveItemFont(ACanvas, Item);
    const QString caption = Item->text();
    const int c = ACanvas.TextHeight(caption);
    ACanvas.DrawCaption(caption, {L + H + CaptionIndent, M - c / 2 - 1, R, B});
    const QString shortcut = ShortCutToText(Item);
    if (!shortcut.isEmpty()) {
        const int m = ACanvas.TextHeight(QStringLiteral("M"));
        ACanvas.TextOut(R - ShortcutMargin - textWidth(ACanvas, shortcut), M - m / 2 - 1, shortcut);
    }
}
