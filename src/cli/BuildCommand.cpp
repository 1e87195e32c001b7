#include "cli/BuildCommand.h"

#include "cli/Failure.h"
#include "cli/Manifest.h"
#include "package/FieldText.h"
#include "package/PackageLayout.h"
#include "package/PackageRecords.h"
#include "package/PackageWriter.h"
#include "package/PatchFile.h"
#include "platform/io/RegularFile.h"
#include "platform/io/SystemIo.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Runs a step on the patch of picture `index`: a failure that names no file is the patch's.
// A failure of the patch comes after the manifest and the key that named it, as in
// "m.json: pictures[3].patch: Cannot open file a.wlt"; a patch given as an argument is named by
// its file alone. A failure of another file (writing the package, while a patch is copied
// into it) goes up as it is.
template <typename Step>
void onPatch(const PackageDescription &package, std::size_t index, Step step)
{
    const QString &patch = package.pictures[index].patch;
    WithContext(step, [&](Failure &failure) {
        failure.inFile(patch);
        if (failure.file() == patch && !package.manifest.isEmpty())
            failure.within(PictureKeyPath(index, ManifestKey::Patch)).within(package.manifest);
    });
}

// An input that is the package file itself, through whatever name, would be replaced by what
// is built from it.
void refuseSameFile(const QString &input, const std::optional<FileIdentity> &inputIdentity,
                    const QString &output, const std::optional<FileIdentity> &outputIdentity)
{
    if (inputIdentity && outputIdentity && *inputIdentity == *outputIdentity)
        throw Failure::failed(QStringLiteral("'%1' and '%2' are the same file").arg(input, output))
            .naming(input);
}

// The patches, checked first and copied later, each opened without waiting on a name that is
// no regular file (a FIFO without a writer would block, /dev/zero would never end). As many as
// may be open at once stay open from their check to their copy, so that each is opened once;
// the others are opened again.
class PatchFiles
{
public:
    PatchFiles(const QString &output, std::size_t count)
        : FOutput(output), FOutputIdentity(FileIdentity::of(output)),
          FKeptOpen(std::min(count, OpenFilesAtOnce())), FFiles(FKeptOpen)
    {}

    TPictureEntry check(std::size_t index, const QString &fileName)
    {
        auto file = std::make_unique<QFile>();
        const RegularFileStatus status = OpenRegularFile(*file, fileName);
        refuseSameFile(fileName, status.identity, FOutput, FOutputIdentity);
        const TPictureEntry entry = ReadPatchHeader(*file, status.size);
        if (index < FKeptOpen)
            FFiles[index] = std::move(file);
        return entry;
    }

    // A patch that got shorter since it was checked raises EReadError from the copy.
    void copy(std::size_t index, const QString &fileName, qint64 size, PackageOutput &output)
    {
        std::unique_ptr<QFile> file = index < FKeptOpen ? std::move(FFiles[index]) : nullptr;
        if (!file) {
            file = std::make_unique<QFile>();
            OpenRegularFile(*file, fileName);
        }
        output.copyFrom(*file, PatchHeaderSize, size);
    }

private:
    QString FOutput;
    std::optional<FileIdentity> FOutputIdentity;
    std::size_t FKeptOpen;
    std::vector<std::unique_ptr<QFile>> FFiles;
};

// Picture `index` as described: the entry its patch makes, with the number and activity the
// description gives; what a listing states of the patch is checked against it.
void describeEntry(const PackageDescription &package, std::size_t index, TPictureEntry &entry)
{
    const PictureDescription &picture = package.pictures[index];
    if (picture.pitData && *picture.pitData != entry.PitData) {
        FailListedPicture(package, index, ManifestKey::PitData,
                          QStringLiteral("\"%1\", but the patch %2 holds \"%3\"")
                              .arg(PitDataText(*picture.pitData), picture.patch,
                                   PitDataText(entry.PitData)));
    }
    if (picture.size && *picture.size != entry.Size) {
        FailListedPicture(package, index, ManifestKey::Size,
                          QStringLiteral("%1, but the patch %2 holds %3 bytes of picture data")
                              .arg(*picture.size)
                              .arg(picture.patch)
                              .arg(entry.Size));
    }
    entry.PicNo = picture.number.value_or(entry.PicNo);
    entry.Activity = picture.activity.value_or(entry.Activity);
}

// The offsets a listing states, against those of the package being built.
void checkListedOffsets(const PackageDescription &package,
                        const std::vector<TPictureEntry> &entries)
{
    BlockPositions blocks{qint64(entries.size())};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const qint64 offset = blocks.place(entries[i].Size);
        const std::optional<std::uint32_t> &listed = package.pictures[i].offset;
        if (listed && *listed != offset) {
            FailListedPicture(package, i, ManifestKey::Offset,
                              QStringLiteral("%1, but the picture's data starts at byte %2 of the "
                                             "package")
                                  .arg(*listed)
                                  .arg(offset));
        }
    }
}

// The manifest's description with the properties given on the command line in its place.
PackageDescription describedPackage(const BuildRequest &request)
{
    if (request.manifest.isEmpty())
        return request.package;
    refuseSameFile(request.manifest, FileIdentity::of(request.manifest), request.output,
                   FileIdentity::of(request.output));
    PackageDescription package = ReadManifest(request.manifest);
    const PackageDescription &given = request.package;
    if (given.author)
        package.author = given.author;
    if (given.version)
        package.version = given.version;
    if (given.activity)
        package.activity = given.activity;
    return package;
}

TPackHeader describedHeader(const PackageDescription &package)
{
    TPackHeader header = DefaultPackageHeader;
    if (package.version) {
        header.VerMajor = package.version->major;
        header.VerMinor = package.version->minor;
    }
    header.Activity = package.activity.value_or(header.Activity);
    header.Count = std::uint32_t(package.pictures.size());
    return header;
}

} // namespace

void RunBuild(const BuildRequest &request)
{
    const PackageDescription package = describedPackage(request);
    const TPackHeader header = describedHeader(package);
    const TAuthorBlock author = package.author.value_or(DefaultAuthorBlock);

    PatchFiles patches(request.output, package.pictures.size());
    std::vector<TPictureEntry> entries(package.pictures.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        onPatch(package, i, [&] { entries[i] = patches.check(i, package.pictures[i].patch); });
        describeEntry(package, i, entries[i]);
    }
    OnFile(request.output, [&] { PackageFileLength(entries); });
    checkListedOffsets(package, entries);

    const auto writeBlock = [&](std::size_t index, PackageOutput &output) {
        onPatch(package, index, [&] {
            patches.copy(index, package.pictures[index].patch, entries[index].Size, output);
        });
    };
    OnFile(request.output,
           [&] { WritePackage(request.output, header, entries, author, writeBlock, {}); });
}
