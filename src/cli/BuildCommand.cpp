#include "cli/BuildCommand.h"

#include "cli/Failure.h"
#include "cli/Manifest.h"
#include "cli/PatchNames.h"
#include "package/FieldText.h"
#include "package/PackageLayout.h"
#include "package/PackageRecords.h"
#include "package/PackageWriter.h"
#include "package/PatchFile.h"
#include "platform/io/RegularFile.h"

#include <optional>

namespace {

// Runs a step on the patch of picture `index`: a failure that names no file is the patch's.
// A failure of the patch comes after the manifest and the key that named it, as in
// "m.json: pictures[3].patch: Cannot open file a.wlt"; a patch given as an argument is named by
// its file alone. A failure of another file (writing the package, while a patch is copied
// into it) goes up as it is.
template <typename Step>
void onPatch(const PackageDescription &package, std::size_t index, const QString &patch, Step step)
{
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

// Picture `index` as described: the entry its patch makes, with the number and activity the
// description gives; what a listing states of the patch is checked against it.
void describeEntry(const PackageDescription &package, std::size_t index,
                   const PictureDescription &picture, TPictureEntry &entry)
{
    if (picture.pitData && *picture.pitData != entry.PitData) {
        FailListedPicture(package, index, ManifestKey::PitData,
                          QStringLiteral("\"%1\", but the patch %2 holds \"%3\"")
                              .arg(PitDataText(*picture.pitData), picture.patch,
                                   PitDataText(entry.PitData)));
    }
    if (picture.size && *picture.size != entry.Size) {
        FailListedPicture(package, index, ManifestKey::Size,
                          QStringLiteral("%1, but the patch %2 holds %3 bytes of picture data")
                              .arg(QString::number(*picture.size), picture.patch,
                                   QString::number(entry.Size)));
    }
    entry.PicNo = picture.number.value_or(entry.PicNo);
    entry.Activity = picture.activity.value_or(entry.Activity);
}

// The offset a listing states of picture `index`, against where its block starts in the
// package being built.
void checkListedOffset(const PackageDescription &package, std::size_t index,
                       const PictureDescription &picture, qint64 offset)
{
    const std::optional<std::uint32_t> &listed = picture.offset;
    if (listed && *listed != offset) {
        FailListedPicture(package, index, ManifestKey::Offset,
                          QStringLiteral("%1, but the picture's data starts at byte %2 of the "
                                         "package")
                              .arg(*listed)
                              .arg(offset));
    }
}

// The description that the request's files complete: the manifest's, with the properties
// given on the command line in its place, or the command line's with the names of the list
// after its own patches; nothing when the request holds the whole description.
std::optional<PackageDescription> readPackage(const BuildRequest &request)
{
    if (!request.patchesFrom.isEmpty()) {
        if (request.patchesFrom != StandardInputName) {
            refuseSameFile(request.patchesFrom, FileIdentity::of(request.patchesFrom),
                           request.output, FileIdentity::of(request.output));
        }
        PackageDescription package = request.package;
        ReadPatchNames(request.patchesFrom, package.pictures);
        return package;
    }
    if (request.manifest.isEmpty())
        return std::nullopt;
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

// Each patch is opened once, without waiting on a name that is no regular file (a FIFO
// without a writer would block, /dev/zero would never end), checked and copied into the
// package at once: the blocks are written in order, the entry table last. A patch that got
// shorter since its length was taken fails the copy.
void RunBuild(const BuildRequest &request)
{
    const std::optional<PackageDescription> read = readPackage(request);
    const PackageDescription &package = read ? *read : request.package;
    const TPackHeader header = describedHeader(package);
    const TAuthorBlock author = package.author.value_or(DefaultAuthorBlock);
    const std::optional<FileIdentity> outputIdentity = FileIdentity::of(request.output);

    const auto writeEntry = [&](std::size_t index, PackageOutput &output) {
        const PictureDescription picture = package.pictures[index];
        std::optional<RegularFileHandle> patch;
        TPictureEntry entry{};
        onPatch(package, index, picture.patch, [&] {
            patch.emplace(picture.patch);
            refuseSameFile(picture.patch, patch->status().identity, request.output, outputIdentity);
            entry = ReadPatchHeader(*patch);
        });
        describeEntry(package, index, picture, entry);
        checkListedOffset(package, index, picture, output.written());
        output.checkRoomFor(entry.Size);
        onPatch(package, index, picture.patch,
                [&] { output.copyFrom(*patch, PatchHeaderSize, entry.Size); });
        return entry;
    };
    OnFile(request.output,
           [&] { WritePackageInOnePass(request.output, header, author, writeEntry); });
}
