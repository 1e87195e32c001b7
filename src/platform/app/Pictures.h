#pragma once

#include <QIcon>
#include <QString>

// The program's pictures. The build draws each one from its SVG source at every scale a
// screen may ask for and embeds the results as plain pixels (the resource
// ":/pictures/<name>"), so that showing them needs neither Qt's SVG renderer nor an image
// decoder: loading those cost the start-up more than the window's own widgets.
namespace Pictures {

// Every drawn size of the picture `name`, for QIcon to choose the one a place needs at its
// screen's scale; a null icon when there is no such picture.
QIcon Icon(const QString &name);

// As above, with the picture `disabledName` for the disabled look in place of the one Qt
// would make from the normal picture.
QIcon Icon(const QString &name, const QString &disabledName);

} // namespace Pictures
