#include "ui/ZMRCreatorAbout.h"

#include "platform/app/Application.h"
#include "platform/app/Forms.h"
#include "platform/app/Pictures.h"
#include "platform/core/Exceptions.h"
#include "platform/text/RtfReader.h"
#include "platform/widgets/CentredPlacement.h"
#include "platform/widgets/Shape.h"
#include "platform/widgets/WindowShape.h"
#include "ui_ZMRCreatorAbout.h"

#include <QFile>
#include <QIcon>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>

TFAbout *FAbout = nullptr;

namespace {

const QString AboutTextResource = QStringLiteral(":/INFO");

const QColor AquaColour(0x00, 0xFF, 0xFF);
const QColor SilverColour(0xC0, 0xC0, 0xC0);
const QColor GreenColour(0x00, 0x80, 0x00);

} // namespace

TFAbout::TFAbout(QWidget *parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TFAbout>()), FPlacement(new CentredPlacement(this))
{
    Screen::AddForm(this);
    FUi->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The window shows only its rounded body: the corners outside it show what lies beneath,
    // with or without a compositor, at any scale.
    WindowShape::Shape(this, FUi->ShBackGnd->figureRegion().translated(FUi->ShBackGnd->pos()));
    QPalette boxPalette = palette();
    boxPalette.setColor(QPalette::Window, AquaColour);
    setPalette(boxPalette);

    QPalette infoPalette = FUi->REInfo->palette();
    infoPalette.setColor(QPalette::Base, SilverColour);
    FUi->REInfo->setPalette(infoPalette);
    FUi->REInfo->document()->setDocumentMargin(2);

    QPalette buttonPalette = FUi->SpdBtnOK->palette();
    buttonPalette.setColor(QPalette::ButtonText, GreenColour);
    FUi->SpdBtnOK->setPalette(buttonPalette);

    applyTitleColours();

    for (QWidget *handle :
         {static_cast<QWidget *>(FUi->ShBackGnd), static_cast<QWidget *>(FUi->ImgLogo),
          static_cast<QWidget *>(FUi->StaticText1)})
        handle->installEventFilter(this);
    connect(FUi->SpdBtnOK, &QToolButton::clicked, this, &TFAbout::SpdBtnOKClick);
}

TFAbout::~TFAbout() = default;

void TFAbout::FormActivate()
{
    QFile stream(AboutTextResource);
    if (!stream.open(QIODevice::ReadOnly))
        throw EFOpenError(stream.fileName());
    RtfReader::loadFromStream(stream, *FUi->REInfo->document());
    FUi->REInfo->moveCursor(QTextCursor::Start);
    FUi->REInfo->verticalScrollBar()->setValue(0);
    FUi->REInfo->horizontalScrollBar()->setValue(0);
}

void TFAbout::ShBackGndMouseDown(QMouseEvent *event)
{
    // The window system moves the window until the button is released, as if its caption
    // bar were dragged; it takes the mouse grab over from the pressed control.
    QWindow *window = windowHandle();
    if (window && window->startSystemMove())
        return;
    // Where the window system offers no such move, the box follows the mouse itself.
    FDragOffset = event->globalPosition().toPoint() - pos();
}

void TFAbout::SpdBtnOKClick()
{
    done(QDialog::Accepted);
}

void TFAbout::reject() {}

void TFAbout::setVisible(bool visible)
{
    if (visible && !FPlaced && !isVisible()) {
        FPlacement->placeAndHold();
        FPlaced = true;
    }
    QDialog::setVisible(visible);
}

void TFAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The pictures are drawn on the first showing, not while the program starts.
    if (!FPicturesLoaded) {
        FPicturesLoaded = true;
        loadPictures();
    }
    // Qt's event delivery must not see an exception: a text that does not load is shown by
    // the default exception handler, and the box shows what it held before.
    if (!event->spontaneous())
        RunGuarded([this] { FormActivate(); });
}

void TFAbout::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTitleColours();
}

bool TFAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (!isDragHandle(watched))
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        ShBackGndMouseDown(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseMove:
        if (!FDragOffset)
            return false;
        move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - *FDragOffset);
        return true;
    case QEvent::MouseButtonRelease:
        FDragOffset.reset();
        return false;
    default:
        return false;
    }
}

void TFAbout::applyTitleColours()
{
    // The title strip wears the colours of an active caption bar, whatever the box's state.
    QPalette titlePalette = FUi->StaticText1->palette();
    titlePalette.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
    titlePalette.setColor(QPalette::WindowText,
                          palette().color(QPalette::Active, QPalette::HighlightedText));
    FUi->StaticText1->setPalette(titlePalette);
}

void TFAbout::loadPictures()
{
    // The pictures are drawn apart from the box; a missing one leaves its place empty.
    const QIcon logo = Pictures::Icon(QStringLiteral("Logo"));
    if (!logo.isNull())
        FUi->ImgLogo->setPixmap(
            logo.pixmap(FUi->ImgLogo->size(), FUi->ImgLogo->devicePixelRatioF()));
    const QIcon okGlyph = Pictures::Icon(QStringLiteral("OkGlyph"));
    if (!okGlyph.isNull())
        FUi->SpdBtnOK->setIcon(okGlyph);
}

bool TFAbout::isDragHandle(const QObject *object) const
{
    return object == FUi->ShBackGnd || object == FUi->ImgLogo || object == FUi->StaticText1;
}
