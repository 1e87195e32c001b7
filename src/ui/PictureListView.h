#pragma once

// The picture list ListViewItemList: one row per picture of the document's package, in entry
// order, and at most one selected row, which decides what the properties panel edits. It owns
// its model, follows the document, and keeps the rules of its current row: the row Qt makes
// current when the list takes the focus is no row the user chose, Esc and a click on empty space
// let the selected row go, and a rebuild keeps the list's place.

#include <QTreeView>

class PackageDocument;
class PictureListModel;
class QItemSelection;

class PictureListView : public QTreeView
{
    Q_OBJECT

public:
    explicit PictureListView(QWidget *parent = nullptr);

    // The document whose package the list shows: rebuilt whenever its entries are reset, a row
    // shown anew whenever its entry changes.
    void setDocument(const PackageDocument *document);

    // The selected row, or -1 when none is selected.
    int selectedRow() const;
    // Rebuilds the rows from the document's package. A row selected before the rebuild counts
    // as deselected: rowSelectionChanged reports it once, with selected false. The list keeps
    // its place: scrolled as before, and the row that was current current again, unselected,
    // so that the next arrow key goes on from it.
    void rebuild();

signals:
    // A row became selected, or stopped being selected; when another row is selected, the row
    // that loses the selection is reported first.
    void rowSelectionChanged(int row, bool selected);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setUpHeader();
    void showEntry(int index);
    void keepPlace(int currentRow, int scrolled);
    void reportSelection(const QItemSelection &selected, const QItemSelection &deselected);
    bool selectsFirstRow(const QKeyEvent *key);

    PictureListModel *FModel = nullptr;
    const PackageDocument *FDocument = nullptr;
    bool FCurrentRowImplicit = false; // Qt made a row current as the list took the focus
};
