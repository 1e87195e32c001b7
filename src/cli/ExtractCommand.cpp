#include "cli/ExtractCommand.h"

#include "cli/Failure.h"
#include "cli/ManifestWriter.h"
#include "package/FieldText.h"
#include "package/PackageLayout.h"
#include "package/PackageReader.h"
#include "package/PatchFile.h"
#include "platform/io/FolderWriter.h"
#include "platform/io/SafeFileWriter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace {

const QString ManifestName = QStringLiteral("manifest.json");

// A package that a manifest cannot describe exactly: built again from its manifest, it would
// not come back byte for byte.
[[noreturn]] void refuseUndescribable(const QString &package, const QString &fault)
{
    throw Failure::failed(QStringLiteral("%1: %2; a manifest cannot describe it, so nothing is "
                                         "extracted")
                              .arg(package, fault));
}

QString activityFault(std::uint16_t activity)
{
    return QStringLiteral("activity %1 %2")
        .arg(ActivityText(activity), ActivityWordFault(activity));
}

// The author block must be the block of its own text: zero bytes after the text only, and
// every byte a character that code page 1251 gives back as it was.
void checkAuthor(const QString &package, const TAuthorBlock &author, qint64 position)
{
    if (AuthorBlock(AuthorText(author)) == author)
        return;
    const auto end = std::find(author.begin(), author.end(), '\0');
    const auto stray = std::find_if(end, author.end(), [](char byte) { return byte != 0; });
    const qint64 at = position + (stray - author.begin());
    if (stray != author.end()) {
        refuseUndescribable(package, QStringLiteral("author block at byte %1: byte %2 at byte %3 "
                                                    "follows the zero byte that ends the text")
                                         .arg(position)
                                         .arg(HexDigits(quint8(*stray), 2))
                                         .arg(at));
    }
    refuseUndescribable(package, QStringLiteral("author block at byte %1: its bytes are no "
                                                "text of code page 1251")
                                     .arg(position));
}

// What a manifest cannot hold: a reserved word that is not 0, activity bits 8 to 14, an author
// block that is not the block of its text.
void checkDescribable(PackageReader &package, const QString &fileName)
{
    const TPackHeader &header = package.header();
    if (header.Reserved != 0) {
        refuseUndescribable(fileName, QStringLiteral("header at byte %1: reserved word %2, not 0")
                                          .arg(offsetof(TPackHeader, Reserved))
                                          .arg(HexDigits(header.Reserved, 8)));
    }
    if ((header.Activity & ActivityReservedBits) != 0) {
        refuseUndescribable(fileName, QStringLiteral("header at byte %1: %2")
                                          .arg(offsetof(TPackHeader, Activity))
                                          .arg(activityFault(header.Activity)));
    }
    checkAuthor(fileName, package.author(), AuthorPosition(header.Count));
    std::size_t index = 0;
    package.readEntries([&](std::span<const TPictureEntry> entries) {
        for (const TPictureEntry &entry : entries) {
            if ((entry.Activity & ActivityReservedBits) != 0) {
                refuseUndescribable(fileName, QStringLiteral("entry %1 at byte %2: %3")
                                                  .arg(index)
                                                  .arg(EntryPosition(qint64(index)))
                                                  .arg(activityFault(entry.Activity)));
            }
            ++index;
        }
    });
}

using NewFile = FolderWriter::NewFile;

class Extraction
{
public:
    explicit Extraction(const ExtractRequest &request)
        : FRequest(request), FPackage(request.package), FCount(FPackage.header().Count)
    {}

    void run();

private:
    QString patchName(std::size_t index, std::uint16_t number) const
    {
        return PatchFileName(index, FCount, number);
    }

    void openFolder();
    void checkTargets();
    bool checkTarget(const QString &name) const;
    void writeFiles();
    std::unique_ptr<NewFile> writePatch(std::size_t index, const TPictureEntry &entry);
    void nameBatch(std::vector<std::unique_ptr<NewFile>> &batch);
    void removeOldManifest();
    void giveName(NewFile &file);
    void syncFolders();
    void removeCreated() noexcept;

    const ExtractRequest &FRequest;
    PackageReader FPackage;
    std::size_t FCount;
    QStringList FMadeFolders; // deepest first
    std::unique_ptr<FolderWriter> FFolder;
    std::vector<bool> FExisted;          // per picture, with --force
    std::vector<std::uint16_t> FNumbers; // of the patches written so far
    std::size_t FNamed = 0;              // patches that took their names
    bool FManifestNamed = false;
};

void Extraction::run()
{
    checkDescribable(FPackage, FRequest.package);
    const QFileInfo folder(FRequest.folder);
    if (folder.exists() && !folder.isDir())
        throw Failure::failed(QStringLiteral("%1: not a folder").arg(FRequest.folder));
    if (folder.isDir()) {
        openFolder();
        checkTargets();
    }
    try {
        if (!FFolder) {
            FMadeFolders = FolderWriter::makeFolders(FRequest.folder);
            openFolder();
        }
        writeFiles();
    } catch (...) {
        removeCreated();
        throw;
    }
}

void Extraction::openFolder()
{
    FFolder = std::make_unique<FolderWriter>(FRequest.folder,
                                             FRequest.force ? FolderWriter::Naming::Replacing
                                                            : FolderWriter::Naming::WhileFree);
}

// Whether a file to be written exists; without --force, one that does is refused, with
// --force, one that is neither a file nor a symbolic link.
bool Extraction::checkTarget(const QString &name) const
{
    if (FRequest.force)
        return FFolder->replaceableKindAt(name) != FolderWriter::Kind::Nothing;
    if (FFolder->kindAt(name) == FolderWriter::Kind::Nothing)
        return false;
    throw Failure::failed(QStringLiteral("%1 exists; give --force to replace the files in %2")
                              .arg(FFolder->path(name), FRequest.folder));
}

void Extraction::checkTargets()
{
    checkTarget(ManifestName);
    FExisted.reserve(FRequest.force ? FCount : 0);
    std::size_t index = 0;
    FPackage.readEntries([&](std::span<const TPictureEntry> entries) {
        for (const TPictureEntry &entry : entries) {
            const bool existed = checkTarget(patchName(index++, entry.PicNo));
            if (FRequest.force)
                FExisted.push_back(existed);
        }
    });
}

// The patches are written without names, as many at a time as may be open, and each batch is
// made durable with one sync before its files take their names. The manifest, written
// meanwhile, is synced with the last batch and takes its name last, once the patches' names
// are on the disk: a manifest is there only when every patch it names is.
void Extraction::writeFiles()
{
    // The writers' errors name their files, and the reader's the package.
    const std::unique_ptr<NewFile> manifestFile = FFolder->create(ManifestName);
    FileOutput &manifestOutput = manifestFile->output();
    ManifestWriter manifest(
        [&](QByteArrayView text) { manifestOutput.write(text.data(), text.size()); },
        ManifestWriter::Detail::Pictures);
    manifest.writeHeader(FPackage.header(), FPackage.author());
    FNumbers.reserve(FCount);
    std::vector<std::unique_ptr<NewFile>> batch;
    std::size_t index = 0;
    FPackage.readEntries([&](std::span<const TPictureEntry> entries) {
        for (const TPictureEntry &entry : entries) {
            batch.push_back(writePatch(index, entry));
            FNumbers.push_back(entry.PicNo);
            manifest.writePicture(index++, entry);
            if (batch.size() >= FFolder->openFilesAtOnce())
                nameBatch(batch);
        }
    });
    manifest.finish();
    manifestOutput.finish();
    nameBatch(batch);
    syncFolders();
    giveName(*manifestFile);
    FManifestNamed = true;
    FFolder->syncFolder();
}

// The patch header, then the picture's data straight from the package file. A package that
// got shorter since it was checked raises EReadError, which names the package.
std::unique_ptr<NewFile> Extraction::writePatch(std::size_t index, const TPictureEntry &entry)
{
    std::unique_ptr<NewFile> patch = FFolder->create(patchName(index, entry.PicNo));
    const TPatchHeader header = PatchHeader(entry);
    patch->output().write(header.data(), qint64(header.size()));
    FPackage.copyBlock(entry, patch->output());
    patch->output().finish();
    return patch;
}

void Extraction::nameBatch(std::vector<std::unique_ptr<NewFile>> &batch)
{
    FFolder->syncData();
    if (FNamed == 0)
        removeOldManifest();
    for (const std::unique_ptr<NewFile> &patch : batch) {
        giveName(*patch);
        ++FNamed;
    }
    batch.clear();
}

// An old manifest goes before the first patch takes its name: it may name patches about to
// be replaced.
void Extraction::removeOldManifest()
{
    if (!FRequest.force)
        return;
    if (const int error = FFolder->remove(ManifestName); error != 0 && error != ENOENT) {
        throw Failure::failed(QStringLiteral("Cannot remove %1: %2")
                                  .arg(FFolder->path(ManifestName), SystemErrorText(error)));
    }
}

void Extraction::giveName(NewFile &file)
{
    try {
        FFolder->giveName(file);
    } catch (const ENameTaken &) {
        throw Failure::failed(
            QStringLiteral("%1 appeared while extract ran; give --force to replace "
                           "the files in %2")
                .arg(FFolder->path(file.name()), FRequest.folder));
    }
}

// The patches' names, and the folders made for them in the folders that hold them.
void Extraction::syncFolders()
{
    FFolder->syncFolder();
    for (const QString &made : std::as_const(FMadeFolders))
        SafeFileWriter::syncFolder(QFileInfo(made).path());
}

// After a failure: the files named that did not exist before, then the folders made for them.
// Files that never took their names go with their writers.
void Extraction::removeCreated() noexcept
{
    try {
        if (FFolder && FManifestNamed)
            FFolder->remove(ManifestName);
        for (std::size_t i = 0; FFolder && i < FNamed; ++i) {
            if (FExisted.empty() || !FExisted[i])
                FFolder->remove(patchName(i, FNumbers[i]));
        }
        for (const QString &folder : std::as_const(FMadeFolders)) {
            if (!QDir().rmdir(folder))
                break;
        }
    } catch (...) {
        // Tidying up must not hide the failure that called for it.
    }
}

} // namespace

void RunExtract(const ExtractRequest &request)
{
    Extraction(request).run();
}
