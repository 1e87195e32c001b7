#include "cli/ExtractCommand.h"

#include "cli/Hex.h"
#include "cli/ManifestWriter.h"
#include "package/PackageLayout.h"
#include "package/PackageReader.h"
#include "package/PatchFile.h"
#include "platform/io/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

const QString ManifestName = QStringLiteral("manifest.json");

// A package that a manifest cannot describe exactly: built again from its manifest, it would
// not come back byte for byte.
[[noreturn]] void refuseUndescribable(const QString &package, const QString &fault)
{
    throw Exception(QStringLiteral("%1: %2; a manifest cannot describe it, so nothing is "
                                   "extracted")
                        .arg(package, fault));
}

QString activityFault(std::uint16_t activity)
{
    return QStringLiteral("activity %1 %2")
        .arg(HexDigits(activity, ActivityDigits), ActivityWordFault(activity));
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
    checkAuthor(fileName, package.author(), PackageRecordSize * (qint64(header.Count) + 1));
    std::size_t index = 0;
    package.readEntries([&](std::span<const TPictureEntry> entries) {
        for (const TPictureEntry &entry : entries) {
            if ((entry.Activity & ActivityReservedBits) != 0) {
                refuseUndescribable(fileName, QStringLiteral("entry %1 at byte %2: %3")
                                                  .arg(index)
                                                  .arg(PackageRecordSize * qint64(index + 1))
                                                  .arg(activityFault(entry.Activity)));
            }
            ++index;
        }
    });
}

// The folders that creating `folder` makes, deepest first.
QStringList missingFolders(const QString &folder)
{
    QStringList missing;
    for (QString path = QDir(folder).absolutePath();
         !QFileInfo(path).isSymLink() && !QFileInfo::exists(path); path = QFileInfo(path).path()) {
        missing.append(path);
    }
    return missing;
}

class Extraction
{
public:
    explicit Extraction(const ExtractRequest &request)
        : FRequest(request),
          FFolderPrefix(request.folder.endsWith(u'/') ? request.folder
                                                      : request.folder + QLatin1Char('/')),
          FPackage(request.package), FCount(FPackage.header().Count)
    {}

    void run();

private:
    QString patchPath(std::size_t index, std::uint16_t number) const
    {
        return FFolderPrefix + PatchFileName(index, FCount, number);
    }
    QString manifestPath() const { return FFolderPrefix + ManifestName; }

    void checkTargets();
    bool checkTarget(const QString &path) const;
    void makeFolder();
    void writeFiles();
    void writePatch(const TPictureEntry &entry, const QString &path);
    void removeCreated() noexcept;
    void syncPatchFolders() const;

    const ExtractRequest &FRequest;
    QString FFolderPrefix; // the folder as given, with a slash after it
    PackageReader FPackage;
    std::size_t FCount;
    QStringList FMadeFolders;
    std::vector<bool> FExisted;                 // per picture, with --force
    std::vector<std::uint16_t> FWrittenNumbers; // of the patches written so far
    QSet<QString> FPatchFolders;                // that the patches' names went into
};

void Extraction::run()
{
    checkDescribable(FPackage, FRequest.package);
    const QFileInfo folder(FRequest.folder);
    if (folder.exists() && !folder.isDir())
        throw Exception(QStringLiteral("%1: not a folder").arg(FRequest.folder));
    checkTargets();
    try {
        makeFolder();
        writeFiles();
    } catch (...) {
        removeCreated();
        throw;
    }
}

// Whether a file to be written exists; without --force, one that does is refused. A file to
// be replaced must be a regular file, or a symbolic link to one, which is written through.
bool Extraction::checkTarget(const QString &path) const
{
    const QFileInfo target(path);
    if (!target.exists() && !target.isSymLink())
        return false;
    if (!FRequest.force) {
        throw Exception(QStringLiteral("%1 exists; give --force to replace the files in %2")
                            .arg(path, FRequest.folder));
    }
    if (!target.isFile())
        throw EFCreateError(path);
    return true;
}

void Extraction::checkTargets()
{
    if (!QFileInfo(FRequest.folder).isDir())
        return;
    checkTarget(manifestPath());
    FExisted.reserve(FRequest.force ? FCount : 0);
    std::size_t index = 0;
    FPackage.readEntries([&](std::span<const TPictureEntry> entries) {
        for (const TPictureEntry &entry : entries) {
            const bool existed = checkTarget(patchPath(index++, entry.PicNo));
            if (FRequest.force)
                FExisted.push_back(existed);
        }
    });
}

void Extraction::makeFolder()
{
    FMadeFolders = missingFolders(FRequest.folder);
    if (!QDir().mkpath(FRequest.folder))
        throw Exception(QStringLiteral("Cannot create folder %1").arg(FRequest.folder));
}

// The patches in package order, then the manifest, made meanwhile, in place of the old one,
// which goes first: it may name patches about to be replaced.
void Extraction::writeFiles()
{
    QFile oldManifest(manifestPath());
    if (FRequest.force && QFileInfo(manifestPath()).isFile() && !oldManifest.remove()) {
        throw Exception(
            QStringLiteral("Cannot remove %1: %2").arg(manifestPath(), oldManifest.errorString()));
    }
    // The writers' errors name their files, and the reader's the package.
    SafeFileWriter manifestFile(manifestPath());
    ManifestWriter manifest(
        [&](QByteArrayView text) { manifestFile.write(text.data(), text.size()); },
        ManifestWriter::Detail::Pictures);
    manifest.writeHeader(FPackage.header(), FPackage.author());
    FWrittenNumbers.reserve(FCount);
    std::size_t index = 0;
    FPackage.readEntries([&](std::span<const TPictureEntry> entries) {
        for (const TPictureEntry &entry : entries) {
            writePatch(entry, patchPath(index, entry.PicNo));
            FWrittenNumbers.push_back(entry.PicNo);
            manifest.writePicture(index++, entry);
        }
    });
    manifest.finish();
    syncPatchFolders();
    manifestFile.commit();
}

// The patches' names are on the disk before the manifest that names them takes its own: a
// folder is synced once for all its patches, not after each, and a folder made for them in
// the folder that holds it.
void Extraction::syncPatchFolders() const
{
    QSet<QString> folders = FPatchFolders;
    for (const QString &made : FMadeFolders)
        folders.insert(QFileInfo(made).absolutePath());
    for (const QString &folder : std::as_const(folders))
        SafeFileWriter::syncFolder(folder);
}

// The patch header, then the picture's data straight from the package file. A package that
// got shorter since it was checked raises EReadError, which names the package.
void Extraction::writePatch(const TPictureEntry &entry, const QString &path)
{
    SafeFileWriter patch(path);
    const TPatchHeader header = PatchHeader(entry);
    patch.write(header.data(), qint64(header.size()));
    FPackage.copyBlock(entry, patch);
    patch.commit(SafeFileWriter::FolderSync::ByCaller);
    FPatchFolders.insert(patch.folder());
}

// After a failure: the patches that did not exist before, then the folders made for them.
void Extraction::removeCreated() noexcept
{
    try {
        for (std::size_t i = 0; i < FWrittenNumbers.size(); ++i) {
            if (FExisted.empty() || !FExisted[i])
                QFile::remove(patchPath(i, FWrittenNumbers[i]));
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
