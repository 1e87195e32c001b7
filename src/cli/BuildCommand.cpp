#include "BuildCommand.h"

#include "PackageLayout.h"
#include "PackageWriter.h"
#include "PatchFile.h"
#include "ZMR.h"

#include <QFile>

#include <vector>

namespace {

// An error whose message names its file already.
class FileNamedError : public Exception
{
public:
    using Exception::Exception;
};

// Runs a step on one file and names that file in the errors that do not name it already.
// A write error while a patch is copied belongs to the package, not to the patch: the step
// on the package names it.
template <typename Step>
void onFile(const QString &fileName, Step step, bool writeErrorsAreMine = true)
{
    try {
        step();
    } catch (const EFOpenError &) {
        throw;
    } catch (const EFCreateError &) {
        throw;
    } catch (const FileNamedError &) {
        throw;
    } catch (const EWriteError &error) {
        if (!writeErrorsAreMine)
            throw;
        throw FileNamedError(QStringLiteral("%1: %2").arg(fileName, error.Message()));
    } catch (const Exception &error) {
        throw FileNamedError(QStringLiteral("%1: %2").arg(fileName, error.Message()));
    }
}

// One checked patch: where its data comes from when the package is written.
struct PatchSource
{
    QString fileName;
    bool inMemory = false;  // a pipe or a device, read during the check
    QByteArray data;
};

PatchSource checkPatch(const QString &fileName, TPictureEntry &entry)
{
    QFile file;
    OpenPatchFile(file, fileName);
    if (!file.isSequential()) {
        entry = ReadPatchHeader(file, file.size());
        return {fileName, false, {}};
    }
    StreamedPatch patch = ReadStreamedPatch(file);
    entry = patch.Entry;
    return {fileName, true, std::move(patch.Data)};
}

// A patch that got shorter since it was checked raises EReadError from the copy.
void copyPatch(const PatchSource &source, qint64 size, PackageOutput &output)
{
    if (source.inMemory) {
        output.write(source.data.constData(), size);
        return;
    }
    QFile file;
    OpenPatchFile(file, source.fileName);
    output.copyFrom(file, PatchHeaderSize, size);
}

} // namespace

void runBuild(const BuildRequest &request)
{
    const TGraphicPack fresh;
    TPackHeader header = fresh.Header;
    TAuthorBlock author = request.author.value_or(fresh.Author);
    if (request.version) {
        header.VerMajor = request.version->major;
        header.VerMinor = request.version->minor;
    }
    if (request.activity)
        header.Activity = *request.activity;

    std::vector<TPictureEntry> entries(std::size_t(request.patches.size()));
    std::vector<PatchSource> sources;
    sources.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QString &patch = request.patches[qsizetype(i)];
        onFile(patch, [&] { sources.push_back(checkPatch(patch, entries[i])); });
    }
    header.Count = std::uint32_t(entries.size());

    const auto writeBlock = [&](std::size_t index, PackageOutput &output) {
        onFile(
            sources[index].fileName,
            [&] { copyPatch(sources[index], entries[index].Size, output); }, false);
    };
    onFile(request.output, [&] {
        WritePackage(request.output, header, entries, author, writeBlock, {});
    });
}
