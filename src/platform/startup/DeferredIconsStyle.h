#pragma once

#include <QProxyStyle>

// Qt's styles load the arrows of the toolbar's and the menu bar's extension buttons from image
// files whenever a toolbar or menu bar is made. The first image file a program reads makes Qt
// look through every image format plugin it has, which cost the main window's start-up more
// than its menu bar itself. This style hands those two pictures out as icons that load on
// their first use, which is when a bar grows too narrow for its items; everything else, and
// how the pictures look, is the base style's.
class DeferredIconsStyle : public QProxyStyle
{
public:
    explicit DeferredIconsStyle(QStyle *base);

    QIcon standardIcon(StandardPixmap picture, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
