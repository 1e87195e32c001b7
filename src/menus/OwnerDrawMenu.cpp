#include "menus/OwnerDrawMenu.h"

#include "platform/widgets/StyleLikeApplication.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

constexpr int ImageListSize = 16;
constexpr const char *BitmapProperty = "Bitmap";

// The handlers of one item, kept as a child object of its action so that they go with it.
class ItemHandlers : public QObject
{
public:
    using QObject::QObject;
    TAdvancedDrawItemEvent draw;
    TMenuMeasureItemEvent measure;
    const QObject *owner = nullptr;
};

ItemHandlers *handlersOf(const QAction *item)
{
    return item ? item->findChild<ItemHandlers *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ItemHandlers *ensureHandlers(QAction *item)
{
    ItemHandlers *handlers = handlersOf(item);
    return handlers ? handlers : new ItemHandlers(item);
}

TRect toTRect(const QRect &rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// The painter that measure handlers get their canvas from: Qt sizes every item of a menu
// several times before its first showing, and a fresh image and painter for each cost more
// than most handlers. Made on the first measuring, gone with the application, and made anew
// when the application's font changes (a fresh painter starts in that font).
class MeasureSurface : public QObject
{
public:
    MeasureSurface() : FFont(QGuiApplication::font()), FImage(1, 1, QImage::Format_ARGB32)
    {
        FPainter.begin(&FImage);
        setParent(qApp);
    }

    static QPainter &painter()
    {
        static QPointer<MeasureSurface> surface;
        if (surface && surface->FFont != QGuiApplication::font())
            delete surface.data();
        if (!surface)
            surface = new MeasureSurface;
        return surface->FPainter;
    }

private:
    QFont FFont;
    QImage FImage;
    QPainter FPainter;
};

// Saves a painter's state and restores it on leaving, an exception included.
struct PainterState
{
    explicit PainterState(QPainter &painter) : painter(painter) { painter.save(); }
    PainterState(const PainterState &) = delete;
    PainterState &operator=(const PainterState &) = delete;
    ~PainterState() { painter.restore(); }
    QPainter &painter;
};

bool isOwnerDrawnMenuBar(const QWidget *widget)
{
    const auto *bar = qobject_cast<const OwnerDrawMenuBar *>(widget);
    return bar && bar->ownerDraw();
}

// Lets the draw and measure handlers of hooked items paint and size them; everything else
// is the application style's.
class OwnerDrawMenuStyle : public QProxyStyle
{
public:
    explicit OwnerDrawMenuStyle(QStyle *base) : QProxyStyle(base) {}

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_MenuItem && drawMenuItem(option, painter, widget))
            return;
        if (element == CE_MenuBarItem && drawMenuBarItem(option, painter, widget))
            return;
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_MenuItem) {
            const auto *menu = qobject_cast<const OwnerDrawMenu *>(widget);
            if (menu && menu->isOwnerDrawn()) {
                if (const TMenuMeasureItemEvent handler = OnMeasureItem(menu->styledAction())) {
                    // Each handler finds the painter as a fresh one starts.
                    const PainterState state(MeasureSurface::painter());
                    TCanvas canvas(state.painter);
                    int width = size.width();
                    int height = size.height();
                    handler(const_cast<QAction *>(menu->styledAction()), canvas, width, height);
                    // Qt widens every item by the widest shortcut on its own; the handler's
                    // width already holds the shortcut.
                    return QSize(qMax(0, width - menu->shortcutColumnWidth()), height);
                }
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // As on Windows: a disabled item can be highlighted, the bar follows the mouse.
        if (hint == SH_Menu_AllowActiveAndDisabled || hint == SH_MenuBar_MouseTracking
            || hint == SH_Menu_MouseTracking)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    static void runHandler(const TAdvancedDrawItemEvent &handler, const QAction *item,
                           const QRect &rect, TOwnerDrawState state, QPainter *painter)
    {
        painter->save();
        TCanvas canvas(*painter);
        handler(const_cast<QAction *>(item), canvas, toTRect(rect), state);
        painter->restore();
    }

    bool drawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
    {
        const auto *menu = qobject_cast<const OwnerDrawMenu *>(widget);
        const auto *itemOption = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (!menu || !itemOption || !menu->isOwnerDrawn())
            return false;
        const TAdvancedDrawItemEvent handler = OnAdvancedDrawItem(menu->styledAction());
        if (!handler)
            return false;
        const TOwnerDrawState state = (option->state & State_Selected) ? odSelected : 0;
        runHandler(handler, menu->styledAction(), option->rect, state, painter);
        if (itemOption->menuItemType == QStyleOptionMenuItem::SubMenu) {
            // The drop-down arrow stays the platform's.
            QStyleOptionMenuItem arrow = *itemOption;
            const int extent = pixelMetric(PM_MenuButtonIndicator, option, widget);
            arrow.rect = QRect(option->rect.right() - extent - 2, option->rect.top(), extent,
                               option->rect.height());
            QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
        }
        return true;
    }

    bool drawMenuBarItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
    {
        if (!isOwnerDrawnMenuBar(widget))
            return false;
        const auto *bar = static_cast<const OwnerDrawMenuBar *>(widget);
        const TAdvancedDrawItemEvent handler = OnAdvancedDrawItem(bar->styledAction());
        if (!handler)
            return false;
        // Selected with its drop-down open is Windows' selected state; selected without it
        // (under the mouse, or picked by the keyboard) is hot-light.
        TOwnerDrawState state = 0;
        if (option->state & State_Selected) {
            const QMenu *dropDown = bar->styledAction()->menu();
            const bool open = (option->state & State_Sunken) || (dropDown && dropDown->isVisible());
            state = open ? odSelected : odHotLight;
        }
        runHandler(handler, bar->styledAction(), option->rect, state, painter);
        return true;
    }
};

QStyle *sharedMenuStyle()
{
    static QPointer<OwnerDrawMenuStyle> style;
    if (!style) {
        style = new OwnerDrawMenuStyle(CreateStyleLikeApplication());
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void SetOnAdvancedDrawItem(QAction *item, TAdvancedDrawItemEvent handler)
{
    if (!item)
        return;
    ItemHandlers *handlers = ensureHandlers(item);
    handlers->draw = std::move(handler);
    handlers->owner = nullptr;
}

void SetOnMeasureItem(QAction *item, TMenuMeasureItemEvent handler)
{
    if (!item)
        return;
    ItemHandlers *handlers = ensureHandlers(item);
    handlers->measure = std::move(handler);
    handlers->owner = nullptr;
}

void SetItemHandlersOwner(QAction *item, const QObject *owner)
{
    if (item)
        ensureHandlers(item)->owner = owner;
}

const QObject *ItemHandlersOwner(const QAction *item)
{
    const ItemHandlers *handlers = handlersOf(item);
    return handlers ? handlers->owner : nullptr;
}

TAdvancedDrawItemEvent OnAdvancedDrawItem(const QAction *item)
{
    const ItemHandlers *handlers = handlersOf(item);
    return handlers ? handlers->draw : TAdvancedDrawItemEvent();
}

TMenuMeasureItemEvent OnMeasureItem(const QAction *item)
{
    const ItemHandlers *handlers = handlersOf(item);
    return handlers ? handlers->measure : TMenuMeasureItemEvent();
}

bool IsMenuBarItem(const QAction *item)
{
    if (!item)
        return false;
    for (const QObject *owner : item->associatedObjects()) {
        if (qobject_cast<const QMenuBar *>(owner))
            return true;
    }
    return false;
}

bool IsLine(const QAction *item)
{
    return item && (item->isSeparator() || item->text() == QLatin1String("-"));
}

bool IsDefaultItem(const QAction *item)
{
    if (!item)
        return false;
    for (const QObject *owner : item->associatedObjects()) {
        const auto *menu = qobject_cast<const QMenu *>(owner);
        if (menu && menu->defaultAction() == item)
            return true;
    }
    return false;
}

QList<QAction *> SubItems(const QAction *item)
{
    return item && item->menu() ? item->menu()->actions() : QList<QAction *>();
}

QImage ItemBitmap(const QAction *item)
{
    return item ? item->property(BitmapProperty).value<QImage>() : QImage();
}

void SetItemBitmap(QAction *item, const QImage &bitmap)
{
    if (item)
        item->setProperty(BitmapProperty, bitmap);
}

bool HasImageListImage(const QAction *item)
{
    return item && !item->icon().isNull();
}

QImage ImageListImage(const QAction *item, qreal devicePixelRatio)
{
    const int deviceSize = qRound(ImageListSize * devicePixelRatio);
    QImage image(deviceSize, deviceSize, QImage::Format_ARGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    if (HasImageListImage(item)) {
        QPainter painter(&image);
        item->icon().paint(&painter, QRect(0, 0, ImageListSize, ImageListSize));
    }
    // The bottom-left pixel is the list's background, so that the drawing code, which takes
    // that pixel's colour as the transparent one, leaves out only the background: a picture
    // that reaches its corner (more often so at a higher resolution) keeps its own colours.
    image.setPixel(0, deviceSize - 1, qRgba(0, 0, 0, 0));
    return image;
}

QString ShortCutToText(const QAction *item)
{
    return item ? item->shortcut().toString(QKeySequence::PortableText) : QString();
}

OwnerDrawMenu::OwnerDrawMenu(QWidget *parent) : QMenu(parent)
{
    setUp();
}

OwnerDrawMenu::OwnerDrawMenu(const QString &title, QWidget *parent) : QMenu(title, parent)
{
    setUp();
}

void OwnerDrawMenu::setUp()
{
    setStyle(sharedMenuStyle());
    // A drop-down's window would take its owner window's icon, which Qt converts at every size
    // it holds and hands to the window system as the window is made (a tenth of a drop-down's
    // first showing); a popup's icon is never shown.
    setWindowIcon(QIcon());
}

bool OwnerDrawMenu::isOwnerDrawn() const
{
    if (FOwnerDraw)
        return true;
    for (const QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (isOwnerDrawnMenuBar(up))
            return true;
        const auto *menu = qobject_cast<const OwnerDrawMenu *>(up);
        if (menu && menu->ownerDraw())
            return true;
    }
    return false;
}

int OwnerDrawMenu::shortcutColumnWidth() const
{
    if (!FShortcutColumnWidth)
        FShortcutColumnWidth = measureShortcutColumn();
    return *FShortcutColumnWidth;
}

void OwnerDrawMenu::actionEvent(QActionEvent *event)
{
    // An item added, removed or changed (its text, shortcut or visibility).
    FShortcutColumnWidth.reset();
    QMenu::actionEvent(event);
}

void OwnerDrawMenu::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FShortcutColumnWidth.reset();
    QMenu::changeEvent(event);
}

int OwnerDrawMenu::measureShortcutColumn() const
{
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    for (const QAction *action : actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        const QString text = action->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab != -1)
            width = qMax(width, metrics.horizontalAdvance(text.mid(tab + 1)));
        else if (!action->shortcut().isEmpty())
            width = qMax(width, metrics.horizontalAdvance(
                                    action->shortcut().toString(QKeySequence::NativeText)));
    }
    return width;
}

void OwnerDrawMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    FStyledAction = action;
}

OwnerDrawMenuBar::OwnerDrawMenuBar(QWidget *parent) : QMenuBar(parent)
{
    setStyle(sharedMenuStyle());
}

void OwnerDrawMenuBar::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenuBar::initStyleOption(option, action);
    FStyledAction = action;
}

void OwnerDrawMenuBar::setItemFontSource(TItemFontSource source)
{
    FItemFontSource = std::move(source);
    refreshItemFont();
}

void OwnerDrawMenuBar::refreshItemFont()
{
    if (!FItemFontSource)
        return;
    const QFont itemFont = FItemFontSource();
    if (FItemFont && *FItemFont == itemFont)
        return;
    FItemFont = itemFont;
    // Qt lays the bar's items out in the bar's own font. Every property of the item font is
    // made the bar's own, so that none comes from the window's font (its NoFontMerging, for
    // one): an equal font shares the font engines the captions are drawn with, where a font
    // that differs in any property would load and shape the same face a second time.
    QFont barFont = itemFont;
    barFont.setResolveMask(QFont::AllPropertiesResolved);
    setFont(barFont);
}

void OwnerDrawMenuBar::paintEvent(QPaintEvent *event)
{
    refreshItemFont();
    QMenuBar::paintEvent(event);
}
