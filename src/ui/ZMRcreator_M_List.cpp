// The picture list: one row per picture of the document's package, and its selection, which
// decides what the properties panel edits.

#include "ui/ZMRcreator_M.h"

#include "platform/app/Application.h"
#include "platform/app/Pictures.h"
#include "platform/widgets/ViewFocusMark.h"
#include "ui/PictureListModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <set>

namespace {

constexpr int PicNoColumnWidth = 105;
constexpr int PitDataColumnWidth = 75;
constexpr int SizeColumnWidth = 65;
constexpr QChar EscapeCharacter(27);

// The rows touched by a selection change, each once, in ascending order.
std::set<int> rowsOf(const QItemSelection &selection)
{
    std::set<int> rows;
    for (const QModelIndex &index : selection.indexes())
        rows.insert(index.row());
    return rows;
}

} // namespace

void TFMain::setUpList()
{
    FListModel = new PictureListModel(this);
    FListModel->setRowIcon(Pictures::Icon(QStringLiteral("PictureRow")));
    ListViewItemList->setModel(FListModel);
    // The list shows that it has the focus also while no row is current, empty as at the start.
    new ViewFocusMark(ListViewItemList);

    QHeaderView *header = ListViewItemList->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setSortIndicatorShown(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->resizeSection(PictureListModel::PicNoColumn, PicNoColumnWidth);
    header->resizeSection(PictureListModel::PitDataColumn, PitDataColumnWidth);
    header->resizeSection(PictureListModel::SizeColumn, SizeColumnWidth);

    // The list's background is the system's 3D-light colour.
    QPalette palette = ListViewItemList->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Midlight));
    ListViewItemList->setPalette(palette);

    connect(ListViewItemList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded([this](const QItemSelection &selected, const QItemSelection &deselected) {
                listSelectionChanged(selected, deselected);
            }));
    // The list follows the document: whatever command changed the entries, the rows show it.
    connect(FDocument, &PackageDocument::entriesReset, this,
            Guarded([this] { RefreshItemList(); }));
    connect(FDocument, &PackageDocument::entryChanged, this,
            Guarded([this](int index) { showEntry(index); }));
}

int TFMain::SelectedItemIndex() const
{
    const QModelIndexList rows = ListViewItemList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TFMain::RefreshItemList()
{
    const int selectedBefore = SelectedItemIndex();
    const int currentRow = ListViewItemList->currentIndex().row();
    const int scrolled = ListViewItemList->verticalScrollBar()->value();
    // The model's reset drops the selection without a selection signal.
    FListModel->rebuild(FDocument->package());
    ListViewItemList->selectionModel()->clearSelection();
    keepListPlace(currentRow, scrolled);
    // The row that was selected is gone: report its loss as a deselection.
    if (selectedBefore >= 0)
        ListViewItemListSelectItem(ListViewItemList, selectedBefore, false);
}

void TFMain::showEntry(int index)
{
    TPictureEntry entry;
    FDocument->package()->GetItem(std::uint32_t(index), entry);
    FListModel->setRow(index, entry);
}

void TFMain::keepListPlace(int currentRow, int scrolled)
{
    // The rows are laid out at once, so that the scroll bar takes its old value.
    ListViewItemList->doItemsLayout();
    ListViewItemList->verticalScrollBar()->setValue(scrolled);
    if (currentRow < 0 || currentRow >= FListModel->rowCount())
        return;
    // Current, not selected: the next arrow key goes on from this row.
    ListViewItemList->selectionModel()->setCurrentIndex(FListModel->index(currentRow, 0),
                                                        QItemSelectionModel::NoUpdate);
}

void TFMain::ListViewItemListSelectItem(QObject * /*Sender*/, int Item, bool Selected)
{
    if (Selected)
        enterPictureMode(Item);
    else
        enterPackageMode();
    emit pictureSelectionChanged(Item, Selected);
}

void TFMain::listSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    FListCurrentRowImplicit = false;
    // The row that loses the selection is reported before the row that gains it.
    for (const int row : rowsOf(deselected))
        ListViewItemListSelectItem(ListViewItemList, row, false);
    for (const int row : rowsOf(selected))
        ListViewItemListSelectItem(ListViewItemList, row, true);
}

bool TFMain::filterListEvent(QObject *watched, QEvent *event)
{
    if (watched == ListViewItemList && event->type() == QEvent::FocusIn) {
        // A row Qt made current earlier, and a rebuild kept, is still no row the user chose.
        if (!ListViewItemList->currentIndex().isValid())
            FListCurrentRowImplicit = true;
    } else if (watched == ListViewItemList && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (selectsFocusedRowFirst(key))
            return true;
        QChar character = key->key() == Qt::Key_Escape ? EscapeCharacter
                          : key->text().isEmpty()      ? QChar()
                                                       : key->text().front();
        if (!character.isNull())
            ListViewItemListKeyPress(ListViewItemList, character);
    } else if (watched == ListViewItemList->viewport()
               && event->type() == QEvent::MouseButtonPress) {
        // A click on an empty part of the list leaves no row selected.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!ListViewItemList->indexAt(mouse->position().toPoint()).isValid())
            ListViewItemList->selectionModel()->clearSelection();
    }
    return false;
}

bool TFMain::selectsFocusedRowFirst(const QKeyEvent *key)
{
    // Qt gives the list a current row when it gains the focus with none, without selecting
    // it, and an arrow key would then move past that row. A list view has no focused row
    // then, and its first arrow key selects the first row: so does this one.
    if (!FListCurrentRowImplicit || SelectedItemIndex() >= 0
        || (key->key() != Qt::Key_Down && key->key() != Qt::Key_Up))
        return false;
    FListCurrentRowImplicit = false;
    ListViewItemList->setCurrentIndex(FListModel->index(0, 0));
    return true;
}

void TFMain::ListViewItemListKeyPress(QObject * /*Sender*/, QChar &Key)
{
    if (Key == EscapeCharacter)
        ListViewItemList->selectionModel()->clearSelection();
}
