// The part of FolderWriter that is the same on every system; the system's own part is in
// FolderWriterLinux.cpp or FolderWriterPortable.cpp, as CMake chooses.

#include "platform/io/FolderWriter.h"

#include "platform/io/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

// The reason is the system's text for EEXIST, so the message reads like any other failed create.
ENameTaken::ENameTaken(const QString &fileName) : EFCreateError(fileName, SystemErrorText(EEXIST))
{}

QByteArray FolderWriter::temporaryName(const QString &name)
{
    // For "a.txt" this gives ".a.txt." followed by a random 32-bit number written in base 36; the
    // leading dot hides it.
    return '.' + QFile::encodeName(name) + '.'
           + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

QString FolderWriter::path(const QString &name) const
{
    return FFolder + QLatin1Char('/') + name;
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
    // Only a writer that names while free reports a taken name as ENameTaken; when replacing,
    // EEXIST is an ordinary EFCreateError.
    if (error == EEXIST && FNaming == Naming::WhileFree)
        throw ENameTaken(path(name));
    throw EFCreateError(path(name), SystemErrorText(error));
}

QStringList FolderWriter::missingFolders(const QString &folder)
{
    QStringList missing;
    // Walks up the absolute path until a part exists or is a symbolic link, even a dangling one;
    // with only /a present, /a/b/c yields /a/b/c, then /a/b.
    for (QString path = QDir(folder).absolutePath();
         !QFileInfo(path).isSymLink() && !QFileInfo::exists(path); path = QFileInfo(path).path()) {
        missing.append(path);
    }
    return missing;
}
