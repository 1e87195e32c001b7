// FolderWriter on Linux: the folder held open, files made without a name (O_TMPFILE) and
// linked in, names given with linkat and renameat2, data and names synced once per set.

#include "platform/io/FolderWriter.h"
#include "platform/io/SystemIo.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

// The name under which an open file, named or not, can be linked into a folder.
QByteArray descriptorPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

} // namespace

FolderWriter::FolderWriter(const QString &folder, Naming naming)
    : FFolder(folder.endsWith(u'/') ? folder.chopped(1) : folder), FNaming(naming)
{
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
}

FolderWriter::~FolderWriter()
{
    ::close(FHandle);
}

FolderWriter::Kind FolderWriter::kindAt(const QString &name) const
{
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
}

// Links the unnamed file `fd` to a hidden name beside `name` that nothing had; returns it.
QByteArray FolderWriter::linkTemporary(const QString &name, int fd) const
{
    const QByteArray self = descriptorPath(fd);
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
    if (FNaming == Naming::WhileFree) {
        linkWhileFree(file, name);
    } else {
        replaceableKindAt(file.FName);
        renameOver(file, name);
    }
    file.FNamed = true;
}

// The name is given only while nothing has it: an unnamed file is linked to it, a file under
// a temporary name is moved to it by a rename that keeps what is there.
void FolderWriter::linkWhileFree(NewFile &file, const QByteArray &name)
{
    if (file.FTemporaryName.isEmpty()) {
        const QByteArray self = descriptorPath(file.FFile.handle());
        if (::linkat(AT_FDCWD, self.constData(), FHandle, name.constData(), AT_SYMLINK_FOLLOW) != 0)
            failName(file.FName, errno);
        return;
    }
    const QByteArray &from = file.FTemporaryName;
    if (::renameat2(FHandle, from.constData(), FHandle, name.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        failName(file.FName, errno);
    // Without a rename that keeps a name (some file systems), a link takes only a free name;
    // the temporary name then goes. Should the link fail, the file's destructor removes it.
    if (::linkat(FHandle, from.constData(), FHandle, name.constData(), 0) != 0)
        failName(file.FName, errno);
    ::unlinkat(FHandle, from.constData(), 0);
}

// The name is replaced in one step, whatever is there (a file or a link, never what a link
// points to): a file under a temporary name is renamed over it; an unnamed file takes a free
// name at once and is otherwise linked to a temporary name first.
void FolderWriter::renameOver(NewFile &file, const QByteArray &name)
{
    QByteArray linkedHere;
    if (file.FTemporaryName.isEmpty()) {
        const int fd = file.FFile.handle();
        const QByteArray self = descriptorPath(fd);
        if (::linkat(AT_FDCWD, self.constData(), FHandle, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return;
        if (errno != EEXIST)
            failName(file.FName, errno);
        linkedHere = linkTemporary(file.FName, fd);
    }
    const QByteArray &from = linkedHere.isEmpty() ? file.FTemporaryName : linkedHere;
    if (::renameat(FHandle, from.constData(), FHandle, name.constData()) == 0)
        return;
    const int error = errno;
    // The file's own temporary name goes with the file; one made here goes now.
    if (!linkedHere.isEmpty())
        ::unlinkat(FHandle, linkedHere.constData(), 0);
    failName(file.FName, error);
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
    const QStringList missing = missingFolders(folder);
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
