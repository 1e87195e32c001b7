// Writing and importing packages of real size.
//
// SavePackage: SaveToFile of a package of 1024 pictures of 1 MiB against copying the same
// bytes: `cat` of the pictures' data files into one file, and a plain write() of the blocks
// from memory into one file. SaveToFile goes through QSaveFile, which syncs the new file to
// disk before it replaces the target, so each copy is timed once as it is and once with an
// fdatasync() at its end; the ratios against the synced copies compare like with like.
//
// ImportPeakMemory: AddFromFile of one patch of 256 MiB, in a child process whose peak
// resident size is reset before the import; "peak_extra" is the peak beyond the resident size
// before the import plus the new block, that is the memory the import needed on top of what
// it keeps. The same is measured for a patch read through a pipe.
//
// Temporary files go to the system's temporary folder (TMPDIR) and are removed afterwards.

#include "CatCommand.h"
#include "package/ZMR.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int PictureCount = 1024;
constexpr qsizetype PictureSize = 1 << 20;
constexpr qsizetype LargePatchDataSize = qsizetype(256) << 20;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QByteArray pictureData(qsizetype length, int seed)
{
    QByteArray data(length, Qt::Uninitialized);
    quint64 state = 0x9E3779B97F4A7C15ull * quint64(seed + 1);
    auto *words = reinterpret_cast<quint64 *>(data.data());
    for (qsizetype i = 0; i < length / 8; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        words[i] = state;
    }
    return data;
}

QByteArray patchHeader(int picNo)
{
    QByteArray header(32, '\0');
    header[16] = char(picNo & 0xFF);
    header[17] = char(picNo >> 8);
    return header;
}

bool writeWholeFile(const QString &fileName, const QList<QByteArray> &parts)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray &part : parts) {
        if (file.write(part) != part.size())
            return false;
    }
    return true;
}

bool syncFile(const QString &fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// Writes the blocks from memory into one file with plain write() calls.
bool writeBlocks(const std::vector<QByteArray> &blocks, const QString &output, bool sync)
{
    const int fd = ::open(QFile::encodeName(output).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (const QByteArray &block : blocks) {
        const char *data = block.constData();
        qsizetype left = block.size();
        while (ok && left > 0) {
            const ssize_t written = ::write(fd, data, size_t(left));
            ok = written > 0;
            data += written;
            left -= written;
        }
    }
    if (sync)
        ok = ok && ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Times `operation` with the disk quiet beforehand and its output removed afterwards.
template <typename Operation>
double timed(const QString &output, Operation &&operation, benchmark::State &state)
{
    QFile::remove(output);
    ::sync();
    const Clock::time_point start = Clock::now();
    if (!operation())
        state.SkipWithError("an operation of the benchmark failed");
    const double seconds = secondsSince(start);
    QFile::remove(output);
    return seconds;
}

void SavePackage(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    TGraphicPack pack;
    QStringList dataFiles;
    for (int i = 0; i < PictureCount; ++i) {
        const QByteArray data = pictureData(PictureSize, i);
        QByteArray patch = patchHeader(i) + data;
        QBuffer buffer(&patch);
        buffer.open(QIODevice::ReadOnly);
        pack.AddFromStream(buffer);
        dataFiles << dir.filePath(QStringLiteral("picture%1.bin").arg(i));
        if (!writeWholeFile(dataFiles.last(), {data})) {
            state.SkipWithError("cannot write the pictures' data files");
            return;
        }
    }
    const QString output = dir.filePath(QStringLiteral("out.zmr"));

    const auto runCat = [&] { return catInto(dataFiles, output); };
    const auto runCatSynced = [&] { return catInto(dataFiles, output) && syncFile(output); };
    const auto runWrite = [&] { return writeBlocks(pack.Blocks(), output, false); };
    const auto runWriteSynced = [&] { return writeBlocks(pack.Blocks(), output, true); };
    const auto runSave = [&] {
        pack.SaveToFile(output);
        return true;
    };
    // One untimed round first: in a virtual machine the first use of memory pages, page
    // cache included, costs far more than any later use and would favour whichever runs last.
    timed(output, runCat, state);
    timed(output, runWrite, state);
    timed(output, runSave, state);

    double save = 0, cat = 0, catSynced = 0, write = 0, writeSynced = 0;
    for (auto _ : state) {
        cat += timed(output, runCat, state);
        catSynced += timed(output, runCatSynced, state);
        write += timed(output, runWrite, state);
        writeSynced += timed(output, runWriteSynced, state);
        const double seconds = timed(output, runSave, state);
        save += seconds;
        state.SetIterationTime(seconds);
    }
    const double bytes = double(pack.GetDataOffset(pack.Header.Count));
    const double runs = double(state.iterations());
    state.counters["save_s"] = save / runs;
    state.counters["cat_s"] = cat / runs;
    state.counters["cat_sync_s"] = catSynced / runs;
    state.counters["write_s"] = write / runs;
    state.counters["write_sync_s"] = writeSynced / runs;
    state.counters["save_per_cat"] = save / cat;
    state.counters["save_per_cat_sync"] = save / catSynced;
    state.counters["save_per_write_sync"] = save / writeSynced;
    state.counters["save_MiB_per_s"] = bytes * runs / save / (1 << 20);
}

// Resets the peak resident size of this process to its current resident size.
bool resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), or −1.
qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

struct ImportFigures
{
    qint64 peakExtra = -1;
    qint64 keptExtra = -1;
    double seconds = 0;
};

// Imports `fileName` in a child process and reports its peak and kept memory beyond the
// resident size before the import, less the block the import made.
ImportFigures importInChild(const QString &fileName)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ImportFigures figures;
        TGraphicPack pack;
        const qint64 before = statusBytes("VmRSS");
        if (resetPeakResident() && before > 0) {
            const Clock::time_point start = Clock::now();
            pack.AddFromFile(fileName);
            figures.seconds = secondsSince(start);
            const qint64 block = pack.Blocks().front().size();
            figures.peakExtra = statusBytes("VmHWM") - before - block;
            figures.keptExtra = statusBytes("VmRSS") - before - block;
        }
        const bool sent = ::write(channel[1], &figures, sizeof figures) == sizeof figures;
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    ImportFigures figures;
    if (child < 0 || ::read(channel[0], &figures, sizeof figures) != sizeof figures)
        figures = {};
    ::close(channel[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return figures;
}

// Feeds `fileName` into the named pipe `fifo` from a child process.
pid_t feedPipe(const QString &fileName, const QString &fifo)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool fed = catInto({fileName}, fifo);
        ::_exit(fed ? 0 : 1);
    }
    return child;
}

void ImportPeakMemory(benchmark::State &state, bool throughPipe)
{
    QTemporaryDir dir;
    const QString patchFile = dir.filePath(QStringLiteral("large.wlt"));
    const QList<QByteArray> patch{patchHeader(1), pictureData(LargePatchDataSize, 1)};
    if (!dir.isValid() || !writeWholeFile(patchFile, patch)) {
        state.SkipWithError("cannot write the patch file");
        return;
    }
    const QString fifo = dir.filePath(QStringLiteral("large.pipe"));
    if (throughPipe && ::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0) {
        state.SkipWithError("cannot make a named pipe");
        return;
    }

    ImportFigures worst;
    for (auto _ : state) {
        const pid_t feeder = throughPipe ? feedPipe(patchFile, fifo) : 0;
        const ImportFigures figures = importInChild(throughPipe ? fifo : patchFile);
        if (feeder > 0)
            ::waitpid(feeder, nullptr, 0);
        if (figures.peakExtra < 0) {
            state.SkipWithError("cannot read the peak resident size");
            return;
        }
        state.SetIterationTime(figures.seconds);
        worst.peakExtra = std::max(worst.peakExtra, figures.peakExtra);
        worst.keptExtra = std::max(worst.keptExtra, figures.keptExtra);
    }
    state.counters["block_MiB"] = double(LargePatchDataSize) / (1 << 20);
    state.counters["peak_extra_MiB"] = double(worst.peakExtra) / (1 << 20);
    state.counters["peak_extra_per_block"] = double(worst.peakExtra) / double(LargePatchDataSize);
    state.counters["kept_extra_MiB"] = double(worst.keptExtra) / (1 << 20);
}

} // namespace

BENCHMARK(SavePackage)
    ->Name("SavePackage/1024x1MiB")
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportPeakMemory, 256MiB_file, false)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportPeakMemory, 256MiB_pipe, true)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
