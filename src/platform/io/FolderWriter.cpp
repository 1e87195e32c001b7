#include "platform/io/FolderWriter.h"

#include "platform/io/RegularFile.h"
#include "platform/io/SystemIo.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_LINUX
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Small: a file's buffer holds little more than a patch header or a piece of a manifest, and
// many files are open at once.
constexpr std::size_t FileBufferSize = 64 * 1024;

// A hidden name beside `name`, made unlikely to be taken by a random part.
QByteArray temporaryName(const QString &name)
{
    return '.' + QFile::encodeName(name) + '.'
           + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

#ifdef Q_OS_LINUX
template <typename Call>
int retried(Call call)
{
    int result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// The file systems that have no unnamed files say so in one of these ways.
bool noUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}
#endif

} // namespace

ENameTaken::ENameTaken(const QString &fileName) : EFCreateError(fileName, SystemErrorText(EEXIST))
{}

FolderWriter::FolderWriter(const QString &folder, Naming naming)
    : FFolder(folder.endsWith(u'/') ? folder.chopped(1) : folder), FNaming(naming)
{
#ifdef Q_OS_LINUX
    const QByteArray name = QFile::encodeName(folder);
    FHandle = retried([&] { return ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (FHandle < 0 && errno == EACCES) {
        // A folder that may be written but not read can still hold new files; it cannot be
        // synced on its own.
        FHandle = retried(
            [&] { return ::open(name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
        FSyncable = false;
    }
    if (FHandle < 0)
        throw EFOpenError(folder, SystemErrorText(errno));
    FOpenFilesAtOnce = OpenFilesAtOnce();
#else
    if (!QFileInfo(folder).isDir())
        throw EFOpenError(folder);
    FOpenFilesAtOnce = OpenFilesAtOnce();
#endif
}

FolderWriter::~FolderWriter()
{
#ifdef Q_OS_LINUX
    ::close(FHandle);
#endif
}

QString FolderWriter::path(const QString &name) const
{
    return FFolder + QLatin1Char('/') + name;
}

FolderWriter::Kind FolderWriter::kindAt(const QString &name) const
{
#ifdef Q_OS_LINUX
    struct stat status = {};
    if (::fstatat(FHandle, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW)
        != 0) {
        if (errno == ENOENT)
            return Kind::Nothing;
        throw EFCreateError(path(name), SystemErrorText(errno));
    }
    if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))
        return Kind::Replaceable;
    return S_ISDIR(status.st_mode) ? Kind::Folder : Kind::Other;
#else
    const QFileInfo file(path(name));
    if (!file.exists() && !file.isSymLink())
        return Kind::Nothing;
    if (file.isFile() || file.isSymLink())
        return Kind::Replaceable;
    return file.isDir() ? Kind::Folder : Kind::Other;
#endif
}

FolderWriter::Kind FolderWriter::replaceableKindAt(const QString &name) const
{
    const Kind kind = kindAt(name);
    if (kind == Kind::Folder)
        throw EFCreateError(path(name), SystemErrorText(EISDIR));
    if (kind == Kind::Other)
        throw EFCreateError(path(name), NotRegularFileReason());
    return kind;
}

void FolderWriter::failName(const QString &name, int error) const
{
    if (error == EEXIST && FNaming == Naming::WhileFree)
        throw ENameTaken(path(name));
    throw EFCreateError(path(name), SystemErrorText(error));
}

#ifdef Q_OS_LINUX

// Links the unnamed file `fd` to a hidden name beside `name` that nothing had; returns it.
QByteArray FolderWriter::linkTemporary(const QString &name, int fd) const
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (;;) {
        const QByteArray temporary = temporaryName(name);
        if (::linkat(AT_FDCWD, self.constData(), FHandle, temporary.constData(), AT_SYMLINK_FOLLOW)
            == 0)
            return temporary;
        if (errno != EEXIST)
            throw EFCreateError(path(name), SystemErrorText(errno));
    }
}

std::unique_ptr<FolderWriter::NewFile> FolderWriter::create(const QString &name)
{
    if (FUnnamedFiles) {
        const int fd = retried(
            [&] { return ::openat(FHandle, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666); });
        if (fd >= 0)
            return std::unique_ptr<NewFile>(new NewFile(*this, fd, name, {}));
        if (!noUnnamedFiles(errno))
            throw EFCreateError(path(name), SystemErrorText(errno));
        FUnnamedFiles = false;
    }
    for (;;) {
        const QByteArray temporary = temporaryName(name);
        const int fd = retried([&] {
            return ::openat(FHandle, temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        });
        if (fd >= 0)
            return std::unique_ptr<NewFile>(new NewFile(*this, fd, name, temporary));
        if (errno != EEXIST)
            throw EFCreateError(path(name), SystemErrorText(errno));
    }
}

void FolderWriter::syncData()
{
    if (!FSyncable) {
        ::sync();
        return;
    }
    if (retried([&] { return ::syncfs(FHandle); }) != 0)
        throw EWriteError(FFolder, SystemErrorText(errno));
}

void FolderWriter::giveName(NewFile &file)
{
    file.FOutput.flush();
    const QByteArray name = QFile::encodeName(file.FName);
    if (FNaming == Naming::Replacing)
        replaceableKindAt(file.FName);
    QByteArray from = file.FTemporaryName;
    if (from.isEmpty()) {
        // The unnamed file takes a free name at once; a name to be replaced goes through a
        // temporary name, from which a rename replaces it in one step.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.FFile.handle());
        if (::linkat(AT_FDCWD, self.constData(), FHandle, name.constData(), AT_SYMLINK_FOLLOW)
            == 0) {
            file.FNamed = true;
            return;
        }
        if (errno != EEXIST || FNaming == Naming::WhileFree)
            failName(file.FName, errno);
        from = linkTemporary(file.FName, file.FFile.handle());
    }
    const unsigned flags = FNaming == Naming::WhileFree ? RENAME_NOREPLACE : 0;
    if (::renameat2(FHandle, from.constData(), FHandle, name.constData(), flags) == 0) {
        file.FNamed = true;
        return;
    }
    // Without a rename that keeps a name (some file systems), a link takes only a free name.
    const bool linked = flags != 0 && (errno == EINVAL || errno == ENOSYS)
                        && ::linkat(FHandle, from.constData(), FHandle, name.constData(), 0) == 0;
    const int error = errno;
    ::unlinkat(FHandle, from.constData(), 0);
    if (!linked)
        failName(file.FName, error);
    file.FNamed = true;
}

void FolderWriter::syncFolder()
{
    if (!FSyncable) {
        ::sync();
        return;
    }
    if (retried([&] { return ::fsync(FHandle); }) != 0 && errno != EINVAL)
        throw EWriteError(FFolder, SystemErrorText(errno));
}

int FolderWriter::remove(const QString &name) noexcept
{
    return ::unlinkat(FHandle, QFile::encodeName(name).constData(), 0) == 0 ? 0 : errno;
}

QStringList FolderWriter::makeFolders(const QString &folder)
{
    QStringList missing;
    for (QString path = QDir(folder).absolutePath();
         !QFileInfo(path).isSymLink() && !QFileInfo::exists(path); path = QFileInfo(path).path()) {
        missing.append(path);
    }
    QStringList made;
    for (auto path = missing.crbegin(); path != missing.crend(); ++path) {
        if (::mkdir(QFile::encodeName(*path).constData(), 0777) == 0) {
            made.prepend(*path);
        } else if (errno != EEXIST) {
            const int error = errno;
            for (const QString &madeFolder : std::as_const(made))
                ::rmdir(QFile::encodeName(madeFolder).constData());
            throw Exception(
                QStringLiteral("Cannot create folder %1: %2").arg(folder, SystemErrorText(error)));
        }
    }
    return made;
}

FolderWriter::NewFile::NewFile(FolderWriter &folder, int handle, const QString &name,
                               QByteArray temporaryName)
    : FFolder(folder), FName(name), FTemporaryName(std::move(temporaryName)),
      FOutput(FFile, folder.path(name), FileBufferSize)
{
    FFile.open(handle, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
}

FolderWriter::NewFile::~NewFile()
{
    if (!FNamed && !FTemporaryName.isEmpty())
        ::unlinkat(FFolder.FHandle, FTemporaryName.constData(), 0);
}

#else

// Elsewhere each file is written under a temporary name of its own in the folder and renamed,
// and nothing is synced: a fallback that keeps extract working, without the guarantees.

std::unique_ptr<FolderWriter::NewFile> FolderWriter::create(const QString &name)
{
    for (;;) {
        const QByteArray temporary = temporaryName(name);
        std::unique_ptr<NewFile> file(new NewFile(*this, -1, name, temporary));
        if (file->FFile.isOpen())
            return file;
        if (QFileInfo::exists(path(QFile::decodeName(temporary))))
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
        replaceableKindAt(file.FName);
        QFile::remove(path(file.FName));
    }
    if (!QFile::rename(path(QFile::decodeName(file.FTemporaryName)), path(file.FName)))
        failName(file.FName, EEXIST);
    file.FNamed = true;
}

void FolderWriter::syncFolder() {}

int FolderWriter::remove(const QString &name) noexcept
{
    return QFile::remove(path(name)) ? 0 : EACCES;
}

QStringList FolderWriter::makeFolders(const QString &folder)
{
    QStringList made;
    for (QString path = QDir(folder).absolutePath(); !QFileInfo::exists(path);
         path = QFileInfo(path).path()) {
        made.append(path);
    }
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Cannot create folder %1").arg(folder));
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

#endif
