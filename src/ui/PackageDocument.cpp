/*
 * Holds the package behind a main window, together with its file name and unsaved flag, and turns
 * each change into signals. captionChanged follows a change of the name or the flag, entriesReset
 * follows a change that may touch the whole entry table, and entryChanged follows a change to one
 * entry. Each edit compares with the stored value first, so an equal value sets no flag and sends
 * nothing. open, save, the adds and the setters use the package without a check, so NewPackage
 * must run before them.
 */
#include "ui/PackageDocument.h"

#include "platform/core/StringTable.h"
#include "ui/WindowStrings.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString UnrepresentableName = QStringLiteral(
    "Имя файла нельзя представить: в нём есть байты не в кодировке UTF-8 (они показаны как "
    "\uFFFD)\r%1");

} // namespace

// For "/pkgs/base.zmr" with modified set, the result is the product name, " - base.zmr", then "
// *".
QString WindowCaption(const QString &packFileName, bool modified)
{
    QString caption = QStringLiteral("%1 - %2").arg(LoadStr(SProductName),
                                                    QFileInfo(packFileName).fileName());
    if (modified)
        caption += QStringLiteral(" *");
    return caption;
}

PackageDocument::PackageDocument(QObject *parent) : QObject(parent) {}

PackageDocument::~PackageDocument() = default;

bool PackageDocument::neverSaved() const
{
    // Decided only by the name, so a package saved under exactly the new-package name also counts
    // as never saved.
    return PackFileName == LoadStr(SNewPackageName);
}

void PackageDocument::setFileName(const QString &fileName)
{
    if (PackFileName == fileName)
        return;
    PackFileName = fileName;
    emit captionChanged(caption());
}

void PackageDocument::setModified(bool modified)
{
    if (PackModified == modified)
        return;
    PackModified = modified;
    emit captionChanged(caption());
}

QString PackageDocument::caption() const
{
    return WindowCaption(PackFileName, PackModified);
}

void PackageDocument::NewPackage()
{
    GraphicPack.reset();
    GraphicPack = std::make_unique<TGraphicPack>();
    // The name and flag are set directly, not through the setters, so captionChanged is sent once,
    // before entriesReset.
    PackFileName = LoadStr(SNewPackageName);
    PackModified = false;
    emit captionChanged(caption());
    emit entriesReset();
}

void PackageDocument::open(const QString &fileName)
{
    GraphicPack->LoadFromFile(fileName);
}

bool PackageDocument::save(const SaveProgress &progress)
{
    if (!GraphicPack->SaveToFile(PackFileName, progress))
        return false;
    // Sends captionChanged only when the flag was set before.
    setModified(false);
    return true;
}

bool PackageDocument::saveAs(const QString &fileName, const SaveProgress &progress)
{
    // The name is taken only once the file is written, so that after a failure the next Save
    // goes where it went before.
    if (!GraphicPack->SaveToFile(fileName, progress))
        return false;
    // Set directly, so one captionChanged covers both the new name and the cleared flag.
    PackFileName = fileName;
    PackModified = false;
    emit captionChanged(caption());
    return true;
}

void PackageDocument::addFiles(const QStringList &files, const AddProgress &progress)
{
    // Added files are found by the header count, so the flag is set only when the count changed.
    const std::uint32_t countBefore = GraphicPack->Header.Count;
    // The files taken before one that failed or a stop stay, and the views show them too.
    const auto markAdded = [&] {
        if (GraphicPack->Header.Count != countBefore)
            setModified(true);
        emit entriesReset();
    };
    // markAdded runs on both paths: before the rethrow, so the views show files added before the
    // failure, and after a loop that ended or was stopped.
    try {
        for (qsizetype i = 0; i < files.size(); ++i) {
            // The callback gets i files done out of the total and the file about to be added;
            // false stops before that file.
            if (progress && !progress(i, files.size(), files[i]))
                break;
            addFile(files[i]);
        }
    } catch (...) {
        markAdded();
        throw;
    }
    markAdded();
}

void PackageDocument::addFile(const QString &file)
{
    // Rethrows each error with the file's native path as its first line, with lines joined by
    // '\r'. An open error on a name holding U+FFFD becomes the unrepresentable-name message. Other
    // open errors pass unchanged. A stream error adds its reason when there is one.
    try {
        GraphicPack->AddFromRegularFile(file);
    } catch (const EFOpenError &) {
        // Qt shows bytes of a name that are not UTF-8 as U+FFFD, and no file has that name.
        if (file.contains(QChar::ReplacementCharacter))
            throw Exception(UnrepresentableName.arg(QDir::toNativeSeparators(file)));
        throw;
    } catch (const EStreamError &error) {
        // A read error knows no file of its own: among many files, the error tells which one
        // failed, and what the system said.
        QString message = QDir::toNativeSeparators(file) + QLatin1Char('\r') + error.Message();
        if (!error.Reason().isEmpty())
            message += QLatin1Char('\r') + error.Reason();
        throw Exception(message);
    } catch (const Exception &error) {
        throw Exception(QDir::toNativeSeparators(file) + QLatin1Char('\r') + error.Message());
    }
}

void PackageDocument::setAuthor(const TAuthorBlock &author)
{
    if (GraphicPack->Author == author)
        return;
    GraphicPack->Author = author;
    setModified(true);
}

void PackageDocument::setVersion(std::uint8_t major, std::uint8_t minor)
{
    TPackHeader &header = GraphicPack->Header;
    if (header.VerMajor == major && header.VerMinor == minor)
        return;
    header.VerMajor = major;
    header.VerMinor = minor;
    setModified(true);
}

void PackageDocument::setActivity(std::uint16_t activity)
{
    if (GraphicPack->Header.Activity == activity)
        return;
    GraphicPack->Header.Activity = activity;
    setModified(true);
}

void PackageDocument::setEntry(int index, const TPictureEntry &entry)
{
    TPictureEntry stored;
    // The stored entry is read first, so an equal entry sets no flag and sends no entryChanged.
    GraphicPack->GetItem(std::uint32_t(index), stored);
    if (stored == entry)
        return;
    GraphicPack->SetItem(std::uint32_t(index), entry);
    setModified(true);
    // Sent after setModified, so a caption change reaches listeners before the row change.
    emit entryChanged(index);
}
