/*
 * Keeps its own copy of a package's entries and gives it to views as a three-column table: picture
 * number, PIT data and size, each formatted by the FieldText functions. rebuild replaces the copy
 * in one model reset, setRow changes one row, and setRowIcon changes the first column's
 * decoration. Between these calls the model never reads the package.
 */
#include "ui/PictureListModel.h"

#include "package/FieldText.h"

namespace {

// Used by both cells and header sections, so the header text lines up with the column's values.
constexpr Qt::Alignment CellAlignment = Qt::AlignLeft | Qt::AlignVCenter;

} // namespace

PictureListModel::PictureListModel(QObject *parent) : QAbstractTableModel(parent) {}

void PictureListModel::rebuild(const TGraphicPack *pack)
{
    // The snapshot is read completely before the reset starts, so a failing read leaves the
    // model and its views as they were instead of stuck half-way through a reset.
    std::vector<TPictureEntry> snapshot;
    if (pack) {
        // Sized first so that GetItem writes each entry into its own slot.
        snapshot.resize(pack->Header.Count);
        for (std::uint32_t i = 0; i < pack->Header.Count; ++i)
            pack->GetItem(i, snapshot[i]);
    }
    beginResetModel();
    // swap cannot throw, so nothing between beginResetModel and endResetModel can leave the reset
    // unfinished.
    FEntries.swap(snapshot);
    endResetModel();
}

void PictureListModel::setRowIcon(const QIcon &icon)
{
    FRowIcon = icon;
    // With no rows, index(0, …) would be invalid, so no signal is sent.
    if (!FEntries.empty())
        emit dataChanged(index(0, PicNoColumn), index(rowCount() - 1, PicNoColumn),
                         {Qt::DecorationRole});
}

void PictureListModel::setRow(int row, const TPictureEntry &entry)
{
    if (row < 0 || row >= rowCount())
        return;
    FEntries[std::size_t(row)] = entry;
    // Every column of the row is reported, since any field of the entry may differ.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::DisplayRole});
}

int PictureListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FEntries.size());
}

int PictureListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool PictureListModel::isCell(const QModelIndex &index) const
{
    // An index from another model, a child index or one past the current rows gives no data and no
    // flags.
    return index.isValid() && index.model() == this && !index.parent().isValid()
           && index.row() < rowCount() && index.column() < ColumnCount;
}

QString PictureListModel::cellText(const TPictureEntry &entry, int column) const
{
    switch (column) {
    case PicNoColumn:
        return PictureNumberText(entry.PicNo);
    case PitDataColumn:
        return PitDataText(entry.PitData);
    case SizeColumn:
        return SizeText(entry.Size);
    default:
        return {};
    }
}

QVariant PictureListModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(FEntries[std::size_t(index.row())], index.column());
    case Qt::DecorationRole:
        // Only the first column shows the icon, and only once one has been set.
        if (index.column() == PicNoColumn && !FRowIcon.isNull())
            return FRowIcon;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(CellAlignment);
    default:
        return {};
    }
}

QVariant PictureListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(CellAlignment);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case PicNoColumn:
        return QStringLiteral("№ картинки в PIT");
    case PitDataColumn:
        return QStringLiteral("Данные PIT");
    default:
        // Any other section in range is the size column.
        return QStringLiteral("Размер");
    }
}

Qt::ItemFlags PictureListModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    // Not editable: rows change only through rebuild and setRow.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}
