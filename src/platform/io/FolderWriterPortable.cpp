// FolderWriter wherever Linux's calls are missing: each file is written through Qt under a
// temporary name of its own in the folder and renamed when named, and nothing is synced. A
// fallback that keeps extract working without the guarantees: a name is checked and then
// taken, not taken only while free, and a replaced name is removed before the rename.

#include "platform/io/FolderWriter.h"
#include "platform/io/SystemIo.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

FolderWriter::FolderWriter(const QString &folder, Naming naming)
    : FFolder(folder.endsWith(u'/') ? folder.chopped(1) : folder), FNaming(naming)
{
    if (!QFileInfo(folder).isDir())
        throw EFOpenError(folder, QFileInfo::exists(folder) ? SystemErrorText(ENOTDIR)
                                                            : SystemErrorText(ENOENT));
    FUnnamedFiles = false;
    FSyncable = false;
    FOpenFilesAtOnce = OpenFilesAtOnce();
}

FolderWriter::~FolderWriter() = default;

FolderWriter::Kind FolderWriter::kindAt(const QString &name) const
{
    const QFileInfo file(path(name));
    if (file.isSymLink())
        return Kind::Replaceable;
    if (!file.exists())
        return Kind::Nothing;
    if (file.isFile())
        return Kind::Replaceable;
    return file.isDir() ? Kind::Folder : Kind::Other;
}

std::unique_ptr<FolderWriter::NewFile> FolderWriter::create(const QString &name)
{
    for (;;) {
        const QByteArray temporary = temporaryName(name);
        std::unique_ptr<NewFile> file(new NewFile(*this, -1, name, temporary));
        if (file->FFile.isOpen())
            return file;
        if (kindAt(QFile::decodeName(temporary)) != Kind::Nothing)
            continue;
        throw EFCreateError(path(name), file->FFile.errorString());
    }
}

void FolderWriter::syncData() {}

void FolderWriter::giveName(NewFile &file)
{
    file.FOutput.flush();
    file.FFile.close();
    if (FNaming == Naming::Replacing) {
        if (replaceableKindAt(file.FName) != Kind::Nothing && !QFile::remove(path(file.FName)))
            throw EFCreateError(path(file.FName), SystemErrorText(EACCES));
    } else if (kindAt(file.FName) != Kind::Nothing) {
        failName(file.FName, EEXIST);
    }
    QFile temporary(path(QFile::decodeName(file.FTemporaryName)));
    if (!temporary.rename(path(file.FName))) {
        if (kindAt(file.FName) != Kind::Nothing)
            failName(file.FName, EEXIST);
        throw EFCreateError(path(file.FName), temporary.errorString());
    }
    file.FNamed = true;
}

void FolderWriter::syncFolder() {}

int FolderWriter::remove(const QString &name) noexcept
{
    return QFile::remove(path(name)) ? 0 : EACCES;
}

QStringList FolderWriter::makeFolders(const QString &folder)
{
    const QStringList missing = missingFolders(folder);
    QStringList made;
    for (auto path = missing.crbegin(); path != missing.crend(); ++path) {
        if (QDir().mkdir(*path)) {
            made.prepend(*path);
        } else if (!QFileInfo(*path).isDir()) {
            // Qt tells no reason: the likely one is read from the folder it was to be made in.
            const QFileInfo parent(QFileInfo(*path).path());
            const int error = !parent.isDir() ? ENOTDIR : !parent.isWritable() ? EACCES : EIO;
            for (const QString &madeFolder : std::as_const(made))
                QDir().rmdir(madeFolder);
            throw Exception(
                QStringLiteral("Cannot create folder %1: %2").arg(folder, SystemErrorText(error)));
        }
    }
    return made;
}

FolderWriter::NewFile::NewFile(FolderWriter &folder, int, const QString &name,
                               QByteArray temporaryName)
    : FFolder(folder), FName(name), FTemporaryName(std::move(temporaryName)),
      FFile(folder.path(QFile::decodeName(FTemporaryName))),
      FOutput(FFile, folder.path(name), FileBufferSize)
{
    FFile.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

FolderWriter::NewFile::~NewFile()
{
    if (!FNamed && FFile.exists())
        FFile.remove();
}
