// Rebuilding the picture list for a package of 65,535 pictures: the model alone, the model with
// a tree view laid out and painted, and, for reference, a tree widget filled with one item per
// picture. The "frames" counter gives the time of one rebuild in frames of 60 Hz (16.7 ms).

#include "package/FieldText.h"
#include "ui/PictureListModel.h"

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

constexpr int PictureCount = 65535;
constexpr int PictureDataLength = 64;
constexpr double FrameBudgetMs = 1000.0 / 60.0;
// The area the list gets in a main window of ordinary size.
constexpr QSize ListAreaSize(600, 400);
constexpr int ColumnWidths[] = {105, 75, 65};

using Clock = std::chrono::steady_clock;

QByteArray makePatch(std::uint16_t picNo, std::uint32_t pitData)
{
    QByteArray patch(32, '\0');
    std::memcpy(patch.data() + 16, &picNo, sizeof picNo);
    std::memcpy(patch.data() + 20, &pitData, sizeof pitData);
    patch.append(QByteArray(PictureDataLength, '\x5A'));
    return patch;
}

// One package of 65,535 imported pictures, made once and shared by every benchmark.
const TGraphicPack &fullPackage()
{
    static const std::unique_ptr<TGraphicPack> pack = [] {
        auto made = std::make_unique<TGraphicPack>();
        for (int i = 0; i < PictureCount; ++i) {
            QByteArray patch = makePatch(std::uint16_t(i), std::uint32_t(i) * 2654435761u);
            QBuffer buffer(&patch);
            buffer.open(QIODevice::ReadOnly);
            made->AddFromStream(buffer);
        }
        return made;
    }();
    return *pack;
}

QIcon rowIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
}

// The list's settings in the main window: report style, one row at most selected, no editing.
void setUpList(QTreeView &view)
{
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setItemsExpandable(false);
    view.setSortingEnabled(false);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.header()->setSectionsClickable(false);
    view.resize(ListAreaSize);
}

void setColumnWidths(QTreeView &view)
{
    for (int column = 0; column < 3; ++column)
        view.setColumnWidth(column, ColumnWidths[column]);
}

void reportFrames(benchmark::State &state, Clock::duration elapsed)
{
    const double msPerRebuild = std::chrono::duration<double, std::milli>(elapsed).count()
                                / double(state.iterations());
    state.counters["frames"] = msPerRebuild / FrameBudgetMs;
}

// A view that was not laid out for every row would make the figures meaningless.
bool showsEveryRow(const QTreeView &view, int rows)
{
    const QScrollBar *scrollBar = view.verticalScrollBar();
    return view.model()->rowCount() == rows && scrollBar->maximum() > rows - 100;
}

void modelRebuild(benchmark::State &state)
{
    const TGraphicPack &pack = fullPackage();
    PictureListModel model;
    model.setRowIcon(rowIcon());
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        model.rebuild(&pack);
        benchmark::DoNotOptimize(model.rowCount());
    }
    reportFrames(state, Clock::now() - start);
}

void modelRebuildWithTreeViewPainted(benchmark::State &state)
{
    const TGraphicPack &pack = fullPackage();
    PictureListModel model;
    model.setRowIcon(rowIcon());
    QTreeView view;
    setUpList(view);
    view.setModel(&model);
    setColumnWidths(view);
    view.show();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);

    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        model.rebuild(&pack);
        view.render(&image);
    }
    reportFrames(state, Clock::now() - start);
    if (!showsEveryRow(view, PictureCount))
        state.SkipWithError("the view did not lay out every row");
}

// The reference: what the list would cost as one widget item per picture.
void treeWidgetFilledAndPainted(benchmark::State &state)
{
    const TGraphicPack &pack = fullPackage();
    const QIcon icon = rowIcon();
    QTreeWidget widget;
    setUpList(widget);
    widget.setHeaderLabels({QStringLiteral("№ картинки в PIT"), QStringLiteral("Данные PIT"),
                            QStringLiteral("Размер")});
    setColumnWidths(widget);
    widget.show();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);

    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        widget.clear();
        QList<QTreeWidgetItem *> items;
        items.reserve(qsizetype(pack.Header.Count));
        TPictureEntry entry;
        for (std::uint32_t i = 0; i < pack.Header.Count; ++i) {
            pack.GetItem(i, entry);
            auto *item = new QTreeWidgetItem(
                {PictureNumberText(entry.PicNo), PitDataText(entry.PitData), SizeText(entry.Size)});
            item->setIcon(0, icon);
            items.append(item);
        }
        widget.addTopLevelItems(items);
        widget.render(&image);
    }
    reportFrames(state, Clock::now() - start);
    if (!showsEveryRow(widget, PictureCount))
        state.SkipWithError("the widget did not lay out every row");
}

} // namespace

BENCHMARK(modelRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(modelRebuildWithTreeViewPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(treeWidgetFilledAndPainted)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Not run by CTest, so nothing else picks the windowless platform for it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
