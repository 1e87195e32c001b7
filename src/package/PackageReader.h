#pragma once

// Reads a package file and checks it against the package layout: header, entry table, author
// block, then the data blocks back to back up to the file's end. The entry table is read in
// chunks and the data blocks are only ever copied, never held, so that memory stays the same
// whatever the count and the size.

#include "package/PackageLayout.h"
#include "package/PackageRecords.h"
#include "platform/core/Exceptions.h"

#include <QFile>
#include <QString>

#include <functional>
#include <span>

class FileOutput;

// A file that is not a well-formed package; the message says what is wrong and where.
class PackageLayoutError : public Exception
{
public:
    using Exception::Exception;
};

class PackageReader
{
public:
    // Opens the file and reads and checks the header and the author block. A name that is no
    // regular file (a FIFO, a device) is refused at once with EFOpenError.
    explicit PackageReader(const QString &fileName);

    const TPackHeader &header() const { return FHeader; }
    const TAuthorBlock &author() const { return FAuthor; }

    // Reads the entry table from its start, a chunk at a time, checking every entry's offset
    // and size and, after the last, that the last block ends at the file's end; hands each
    // checked chunk to `visit`, in table order. A fault is reported as soon as its entry is
    // read. `visit` may copy blocks meanwhile.
    void readEntries(const std::function<void(std::span<const TPictureEntry>)> &visit);

    // Appends the data block of a checked entry to `target`. A file that got shorter since it
    // was checked raises EReadError.
    void copyBlock(const TPictureEntry &entry, FileOutput &target);

private:
    [[noreturn]] void fail(const QString &fault) const;
    void readAt(qint64 offset, void *target, qint64 length);
    [[noreturn]] void throwNamed(const EReadError &error) const;
    void checkHeader() const;
    void checkEntry(std::size_t index, const TPictureEntry &entry, BlockPositions &blocks) const;

    QFile FFile;
    QString FName;
    qint64 FLength = 0;
    TPackHeader FHeader{};
    TAuthorBlock FAuthor{};
};
