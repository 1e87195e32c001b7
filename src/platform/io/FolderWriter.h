#pragma once

// New files written into one folder that others may write to as well: the folder is opened
// once, and each file is made in it without a name (or, where the file system has no unnamed
// files, under a temporary name made only while free), written, and named only when the caller
// says so. A file takes its name only while the name is free or, when replacing is asked for,
// replaces the name itself: a symbolic link or a hard link at the name is replaced, never
// written through. So nothing outside the folder is ever opened for writing, and no two names
// in the folder end up as one file.
//
// Durability is bought for many files at once: syncData() waits for the data of every file
// written so far with one sync of the file system, syncFolder() for the names given so far.
//
// What is common to every system is in FolderWriter.cpp; the rest is chosen by CMake:
// FolderWriterLinux.cpp keeps the promises above (O_TMPFILE, linkat, renameat2, syncfs);
// FolderWriterPortable.cpp, for every other system, writes each file under a temporary name
// through Qt and renames it, and syncs nothing: extract works, without these promises. The
// option ZMR_PORTABLE_FOLDER_WRITER builds it on Linux too, and the tests run extract against
// both.

#include "platform/core/Exceptions.h"
#include "platform/io/FileOutput.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>

// A name that someone else took while the file was being written.
class ENameTaken : public EFCreateError
{
public:
    explicit ENameTaken(const QString &fileName);
};

class FolderWriter
{
public:
    enum class Naming { WhileFree, Replacing };
    // What a name in the folder is, a symbolic link not followed.
    enum class Kind { Nothing, Replaceable /* a regular file or a symbolic link */, Folder, Other };

    class NewFile;

    // Opens the folder, which must exist; raises EFOpenError naming it.
    FolderWriter(const QString &folder, Naming naming);
    ~FolderWriter();

    FolderWriter(const FolderWriter &) = delete;
    FolderWriter &operator=(const FolderWriter &) = delete;

    // The name in the folder as messages show it: the folder as given, a slash, the name.
    QString path(const QString &name) const;
    Kind kindAt(const QString &name) const;
    // The same for a name to be replaced: Kind::Nothing or Kind::Replaceable; raises
    // EFCreateError with the reason for anything else ("Is a directory", "Not a regular file").
    Kind replaceableKindAt(const QString &name) const;
    // A new file without a name yet, to be called `name`; raises EFCreateError. The files
    // must go before the writer does.
    std::unique_ptr<NewFile> create(const QString &name);
    // How many files this process may hold open at once beside its other work: files created
    // and not named yet count.
    std::size_t openFilesAtOnce() const { return FOpenFilesAtOnce; }
    // Waits until the data of every file written so far is on the disk; raises EWriteError
    // naming the folder.
    void syncData();
    // Gives a complete file its name. Raises ENameTaken when the name is no longer free and
    // names are not to be replaced, EFCreateError with the reason otherwise ("Is a directory",
    // "Not a regular file" for something at the name that is neither a file nor a link).
    void giveName(NewFile &file);
    // Waits until the names given so far are on the disk; raises EWriteError naming the folder.
    void syncFolder();
    // Removes a name from the folder (not what a link at it points to); returns 0, or the
    // system's error number when that fails.
    int remove(const QString &name) noexcept;

    // Makes the folder and the folders leading to it that are missing; returns those made,
    // deepest first. Raises an Exception "Cannot create folder …" with the reason.
    static QStringList makeFolders(const QString &folder);

private:
    // Small: a file's buffer holds little more than a patch header or a piece of a manifest,
    // and many files are open at once.
    static constexpr std::size_t FileBufferSize = 64 * 1024;

    // A hidden name beside `name`, made unlikely to be taken by a random part.
    static QByteArray temporaryName(const QString &name);
    // The folders of `folder`'s path that do not exist yet, innermost first.
    static QStringList missingFolders(const QString &folder);
    [[noreturn]] void failName(const QString &name, int error) const;
    // The two ways giveName gives a name, by FNaming (FolderWriterLinux.cpp).
    void linkWhileFree(NewFile &file, const QByteArray &name);
    void renameOver(NewFile &file, const QByteArray &name);
    QByteArray linkTemporary(const QString &name, int fd) const;

    QString FFolder;
    Naming FNaming;
    int FHandle = -1;          // the open folder; FolderWriterLinux.cpp's only
    bool FSyncable = true;     // false for a folder opened without read access
    bool FUnnamedFiles = true; // until the file system refuses them
    std::size_t FOpenFilesAtOnce = 1;
};

class FolderWriter::NewFile
{
public:
    // A file that was not given its name is discarded.
    ~NewFile();

    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    FileOutput &output() { return FOutput; }
    const QString &name() const { return FName; }

private:
    friend class FolderWriter;
    NewFile(FolderWriter &folder, int handle, const QString &name, QByteArray temporaryName);

    FolderWriter &FFolder;
    QString FName;
    QByteArray FTemporaryName; // empty for an unnamed file
    QFile FFile;
    FileOutput FOutput;
    bool FNamed = false;
};
