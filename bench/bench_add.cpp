// Adding pictures through the main window's own Add picture command, progress dialog included,
// against `cat` of the same files.
//
// AddPictures/1000x1MiB: 1,000 patches of 1 MiB of picture data are chosen in the (scripted)
// Add picture dialog of a real main window on Qt's offscreen platform; each iteration imports
// all of them into an empty package and rebuilds the list. `cat_s` is `cat` of the same files
// into one file beside them, in the same order, timed in the same iteration, so the ratio
// `add_per_cat` compares like with like; `cat_null_s` is `cat` of them to /dev/null, the
// yardstick of earlier figures, timed where one `cat` takes all the names (GNU cat copies into
// a file inside the kernel, but reads into a buffer of its own, mapped anew for every file, to
// write to /dev/null: for 65,535 files that took ten times as long as into a file here).
// The first iteration is counted apart (`first_add_s`): it is the one that meets memory the
// process has never used, as a user's first Add does; later ones reuse what the one before
// gave back.
// AddPictures/65535x16KiB: the same for 65,535 patches of 16 KiB, the most a package holds;
// `cat` gets them 4,096 names at a time, as one command line would not take them all.
// AddPictures/4096x16KiB: a smaller run of the same, for profiling (callgrind counts the
// command alone when run with --collect-atstart=no).
//
// Temporary files go to the system's temporary folder (TMPDIR), about 2 GiB at the peak for
// each benchmark, removed afterwards.

#include "CatCommand.h"
#include "platform/app/Application.h"
#include "platform/startup/StartUpLook.h"
#include "support/ScriptedDialogs.h"
#include "ui/StartUp.h"
#include "ui/ZMRcreator_M.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <tuple>

#ifdef ZMR_HAVE_CALLGRIND
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

// The names one `cat` is given at most.
constexpr qsizetype CatBatch = 4096;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QStringList writePatches(const QTemporaryDir &dir, qsizetype count, qsizetype dataSize)
{
    QStringList paths;
    QByteArray patch(32 + dataSize, '\x5A');
    for (qsizetype i = 0; i < count; ++i) {
        paths << dir.filePath(QStringLiteral("p%1.wlt").arg(i));
        QFile file(paths.last());
        if (!file.open(QIODevice::WriteOnly) || file.write(patch) != patch.size())
            qFatal("cannot write the patches");
    }
    return paths;
}

// `cat` of the files, in their order, into `output` (emptied first), in seconds.
// The runs share one open descriptor, each writing after the last (not O_APPEND, with which
// cat cannot copy inside the kernel).
double catSeconds(const QStringList &paths, const QString &output)
{
    const Clock::time_point start = Clock::now();
    const int descriptor = ::open(QFile::encodeName(output).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        qFatal("cannot open cat's output");
    for (qsizetype first = 0; first < paths.size(); first += CatBatch) {
        if (!catInto(paths.mid(first, CatBatch), descriptor))
            qFatal("cat failed");
    }
    ::close(descriptor);
    return secondsSince(start);
}

void AddPictures(benchmark::State &state, qsizetype patchCount, qsizetype dataSize)
{
    QTemporaryDir dir;
    const QStringList paths = writePatches(dir, patchCount, dataSize);
    ScriptedDialogs *dialogs = ScriptedDialogs::install();
    const QString catOutput = dir.filePath(QStringLiteral("cat.out"));
    const QString devNull = QStringLiteral("/dev/null");
    CreateForms();
    QCoreApplication::processEvents();
    catSeconds(paths, devNull); // the files in the page cache for all

    double addTotal = 0;
    double firstAdd = 0;
    double catTotal = 0;
    double catNullTotal = 0;
    // Beyond one cat's names, cat to /dev/null takes ten times as long as into a file here.
    const bool withCatNull = paths.size() <= CatBatch;
    for (auto _ : state) {
        FMain->document().NewPackage();
        dialogs->fileAnswers = {paths};
        CALLGRIND_TOGGLE_COLLECT;
        const Clock::time_point start = Clock::now();
        FMain->AAddFile->trigger();
        const double seconds = secondsSince(start);
        CALLGRIND_TOGGLE_COLLECT;
        if (FMain->document().package()->Header.Count != std::uint32_t(patchCount))
            state.SkipWithError("not every patch was added");
        state.SetIterationTime(seconds);
        if (addTotal == 0)
            firstAdd = seconds;
        addTotal += seconds;
        catTotal += catSeconds(paths, catOutput);
        QFile::remove(catOutput);
        if (withCatNull)
            catNullTotal += catSeconds(paths, devNull);
    }
    const double iterations = double(state.iterations());
    state.counters["add_s"] = addTotal / iterations;
    state.counters["cat_s"] = catTotal / iterations;
    state.counters["add_per_cat"] = addTotal / catTotal;
    if (withCatNull) {
        state.counters["cat_null_s"] = catNullTotal / iterations;
        state.counters["add_per_cat_null"] = addTotal / catNullTotal;
    }
    state.counters["first_add_s"] = firstAdd;
    state.counters["first_add_per_cat"] = firstAdd * iterations / catTotal;
    DestroyForms();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    SetUpStartUpLook();
    benchmark::Initialize(&argc, argv);
    for (const auto &[name, count, dataSize] :
         {std::tuple{"AddPictures/1000x1MiB", 1000, 1 << 20},
          std::tuple{"AddPictures/65535x16KiB", 65535, 16 << 10},
          std::tuple{"AddPictures/4096x16KiB", 4096, 16 << 10}}) {
        benchmark::RegisterBenchmark(name, AddPictures, count, dataSize)
            ->UseManualTime()
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
