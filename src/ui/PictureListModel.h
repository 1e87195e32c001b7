#pragma once

// The rows of the picture list: one row per picture of a package, in entry order.

#include "package/ZMR.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <cstdint>
#include <vector>

class PictureListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column : int { PicNoColumn, PitDataColumn, SizeColumn, ColumnCount };

    explicit PictureListModel(QObject *parent = nullptr);

    // Rebuilds the rows from the package: a snapshot of entries 0 .. Header.Count − 1 read with
    // GetItem (nullptr gives no rows). The rows stay as built until the next rebuild, even if
    // the package changes meanwhile. One model reset; when reading the package fails, the
    // model keeps its rows and sees no reset.
    void rebuild(const TGraphicPack *pack);
    // Shows `entry` in row `row` of the snapshot; nothing happens for a row it does not have.
    void setRow(int row, const TPictureEntry &entry);
    // The image shown in front of every row's first cell.
    void setRowIcon(const QIcon &icon);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool isCell(const QModelIndex &index) const;
    QString cellText(const TPictureEntry &entry, int column) const;

    std::vector<TPictureEntry> FEntries;
    QIcon FRowIcon;
};
