#pragma once

#include <QDialog>
#include <QPoint>

#include <memory>
#include <optional>

class CentredPlacement;
class QMouseEvent;

namespace Ui {
class TFAbout;
}

// The About box: a borderless grey rounded window with a title strip, the logo, the About
// text from the resource "INFO" and one button, the only way to close it: clicked, or reached
// by Tab and pressed with Space (a click does not move the focus to it; Enter and Esc do
// nothing). It is created hidden at start-up, shown modally by the About command and moved
// by dragging its background, its logo or its title strip.
class TFAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFAbout(QWidget *parent = nullptr);
    ~TFAbout() override;

    // Loads the About text anew into REInfo, scrolled to its start. Runs on every showing,
    // inside the exception guard; raises EFOpenError or EReadError when the resource "INFO" is
    // missing or is no well-formed RTF, and REInfo then keeps what it held.
    void FormActivate();
    // A mouse button pressed on ShBackGnd, ImgLogo or StaticText1: the window follows the
    // mouse until the button is released.
    void ShBackGndMouseDown(QMouseEvent *event);
    // Ends the modal showing with the result OK (1).
    void SpdBtnOKClick();

    // There is no cancel button: Esc and a close request from the window system do nothing.
    void reject() override;
    // Places the box centred over its owner the first time it is shown, and holds it there
    // while the window system shows it; later showings keep the place where it was left.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTitleColours();
    void loadPictures();
    bool isDragHandle(const QObject *object) const;

    std::unique_ptr<Ui::TFAbout> FUi;
    CentredPlacement *FPlacement;
    bool FPlaced = false;
    bool FPicturesLoaded = false;
    // While the window follows the mouse by itself: the mouse position less the window's.
    std::optional<QPoint> FDragOffset;
};

// The program's About box: the main window's own (TFMain::aboutBox), set at start-up.
extern TFAbout *FAbout;
