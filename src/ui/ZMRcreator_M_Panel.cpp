// The properties panel: its controls as laid out, showing the package mode's design values.

#include "ZMRcreator_M.h"

#include <QListWidget>
#include <QToolButton>

namespace {

constexpr int ProfileItemHeight = 13;

} // namespace

void TFMain::setUpPanel()
{
    for (int row = 0; row < ChkLstBoxProfiles->count(); ++row)
        ChkLstBoxProfiles->item(row)->setSizeHint(
            QSize(ChkLstBoxProfiles->width(), ProfileItemHeight));
}
