// Adding pictures through the main window's own Add picture command, progress dialog included,
// against `cat` of the same files.
//
// AddPictures/1000x1MiB: 1,000 patches of 1 MiB of picture data are chosen in the (scripted)
// Add picture dialog of a real main window on Qt's offscreen platform; each iteration imports
// all of them into an empty package and rebuilds the list. `cat_s` is `cat` of the same files
// to /dev/null, timed in the same run, so the ratio `add_per_cat` compares like with like.
// AddPictures/65535x16KiB: the same for 65,535 patches of 16 KiB, the most a package holds;
// `cat` gets them 4,096 names at a time, as one command line would not take them all.
//
// Temporary files go to the system's temporary folder (TMPDIR), about 1 GiB for each
// benchmark, removed afterwards.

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

// `cat` of the files to /dev/null, in seconds.
double catSeconds(const QStringList &paths)
{
    const Clock::time_point start = Clock::now();
    for (qsizetype first = 0; first < paths.size(); first += CatBatch) {
        if (!catInto(paths.mid(first, CatBatch), QStringLiteral("/dev/null")))
            qFatal("cat failed");
    }
    return secondsSince(start);
}

void AddPictures(benchmark::State &state, qsizetype patchCount, qsizetype dataSize)
{
    QTemporaryDir dir;
    const QStringList paths = writePatches(dir, patchCount, dataSize);
    ScriptedDialogs *dialogs = ScriptedDialogs::install();
    CreateForms();
    QCoreApplication::processEvents();
    catSeconds(paths); // the files in the page cache for both

    double addTotal = 0;
    double catTotal = 0;
    for (auto _ : state) {
        FMain->document().NewPackage();
        dialogs->fileAnswers = {paths};
        const Clock::time_point start = Clock::now();
        FMain->AAddFile->trigger();
        const double seconds = secondsSince(start);
        if (FMain->document().package()->Header.Count != std::uint32_t(patchCount))
            state.SkipWithError("not every patch was added");
        state.SetIterationTime(seconds);
        addTotal += seconds;
        catTotal += catSeconds(paths);
    }
    const double iterations = double(state.iterations());
    state.counters["add_s"] = addTotal / iterations;
    state.counters["cat_s"] = catTotal / iterations;
    state.counters["add_per_cat"] = addTotal / catTotal;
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
          std::tuple{"AddPictures/65535x16KiB", 65535, 16 << 10}}) {
        benchmark::RegisterBenchmark(name, AddPictures, count, dataSize)
            ->UseManualTime()
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
