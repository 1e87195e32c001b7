#include "ui/PictureListView.h"

#include "platform/app/Application.h"
#include "platform/app/Pictures.h"
#include "platform/widgets/ViewFocusMark.h"
#include "ui/PackageDocument.h"
#include "ui/PictureListModel.h"

#include <QFocusEvent>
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

// The rows touched by a selection change, each once, in ascending order.
std::set<int> rowsOf(const QItemSelection &selection)
{
    std::set<int> rows;
    for (const QModelIndex &index : selection.indexes())
        rows.insert(index.row());
    return rows;
}

} // namespace

PictureListView::PictureListView(QWidget *parent) : QTreeView(parent)
{
    // A report list without borders: whole rows, one at most selected, never edited in place,
    // never sorted.
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIconSize(QSize(16, 16));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);

    FModel = new PictureListModel(this);
    FModel->setRowIcon(Pictures::Icon(QStringLiteral("PictureRow")));
    setModel(FModel);
    // The list shows that it has the focus also while no row is current, empty as at the start.
    new ViewFocusMark(this);
    setUpHeader();

    // The list's background is the system's 3D-light colour.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Midlight));
    setPalette(palette);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PictureListView::reportSelection);
}

void PictureListView::setUpHeader()
{
    QHeaderView *header = this->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setSortIndicatorShown(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->resizeSection(PictureListModel::PicNoColumn, PicNoColumnWidth);
    header->resizeSection(PictureListModel::PitDataColumn, PitDataColumnWidth);
    header->resizeSection(PictureListModel::SizeColumn, SizeColumnWidth);
}

void PictureListView::setDocument(const PackageDocument *document)
{
    FDocument = document;
    // Whatever command changed the entries, the rows show it.
    connect(document, &PackageDocument::entriesReset, this, Guarded([this] { rebuild(); }));
    connect(document, &PackageDocument::entryChanged, this,
            Guarded([this](int index) { showEntry(index); }));
}

int PictureListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PictureListView::rebuild()
{
    const int selectedBefore = selectedRow();
    const int currentRow = currentIndex().row();
    const int scrolled = verticalScrollBar()->value();
    // The model's reset drops the selection without a selection signal.
    FModel->rebuild(FDocument ? FDocument->package() : nullptr);
    selectionModel()->clearSelection();
    keepPlace(currentRow, scrolled);
    // The row that was selected is gone: its loss is reported as a deselection.
    if (selectedBefore >= 0)
        emit rowSelectionChanged(selectedBefore, false);
}

void PictureListView::showEntry(int index)
{
    TPictureEntry entry;
    FDocument->package()->GetItem(std::uint32_t(index), entry);
    FModel->setRow(index, entry);
}

void PictureListView::keepPlace(int currentRow, int scrolled)
{
    // The rows are laid out at once, so that the scroll bar takes its old value.
    doItemsLayout();
    verticalScrollBar()->setValue(scrolled);
    if (currentRow < 0 || currentRow >= FModel->rowCount())
        return;
    // Current, not selected: the next arrow key goes on from this row.
    selectionModel()->setCurrentIndex(FModel->index(currentRow, 0), QItemSelectionModel::NoUpdate);
}

void PictureListView::reportSelection(const QItemSelection &selected,
                                      const QItemSelection &deselected)
{
    FCurrentRowImplicit = false;
    // The row that loses the selection is reported before the row that gains it.
    for (const int row : rowsOf(deselected))
        emit rowSelectionChanged(row, false);
    for (const int row : rowsOf(selected))
        emit rowSelectionChanged(row, true);
}

void PictureListView::focusInEvent(QFocusEvent *event)
{
    // Qt makes a row current as the list takes the focus with none; a row Qt made current
    // earlier, and a rebuild kept, is still no row the user chose.
    if (!currentIndex().isValid())
        FCurrentRowImplicit = true;
    QTreeView::focusInEvent(event);
}

void PictureListView::focusOutEvent(QFocusEvent *event)
{
    // A drop-down takes the keyboard while it is open, but the list stays the application's
    // focus widget and looks the same: Qt's repainting of the whole list (and of everything
    // around it) would change no pixel and cost the drop-down's first opening a third.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    QTreeView::focusOutEvent(event);
}

void PictureListView::keyPressEvent(QKeyEvent *event)
{
    if (selectsFirstRow(event))
        return;
    // Esc lets the selected row go; the key goes on as Qt handles it.
    if (event->key() == Qt::Key_Escape)
        selectionModel()->clearSelection();
    QTreeView::keyPressEvent(event);
}

bool PictureListView::selectsFirstRow(const QKeyEvent *key)
{
    // Qt gives the list a current row when it gains the focus with none, without selecting
    // it, and an arrow key would then move past that row. A list view has no focused row
    // then, and its first arrow key selects the first row: so does this one.
    if (!FCurrentRowImplicit || selectedRow() >= 0
        || (key->key() != Qt::Key_Down && key->key() != Qt::Key_Up))
        return false;
    FCurrentRowImplicit = false;
    setCurrentIndex(FModel->index(0, 0));
    return true;
}

void PictureListView::mousePressEvent(QMouseEvent *event)
{
    // A click on an empty part of the list leaves no row selected.
    if (!indexAt(event->position().toPoint()).isValid())
        selectionModel()->clearSelection();
    QTreeView::mousePressEvent(event);
}
