#pragma once

// Reading picture patches: the entry a patch header makes, and patch files that tell their
// length beforehand (regular files) or do not (pipes, devices).

#include "package/PackageLayout.h"
#include "package/PackageRecords.h"

#include <QByteArray>
#include <QString>

#include <array>

class PictureMemory;
class QFile;
class QIODevice;
class RegularFileHandle;

// The largest picture data an entry's 32-bit Size can describe.
constexpr qint64 MaxPictureSize = 0xFFFFFFFF;

// Reads the 32-byte header of a patch that is `length` bytes long from the stream's current
// position and returns the entry it makes. A patch shorter than its header raises EReadError,
// one whose data an entry cannot describe the package error, before any byte is read.
TPictureEntry ReadPatchHeader(QIODevice &stream, qint64 length);
// The same for a patch opened by its handle, read from its start.
TPictureEntry ReadPatchHeader(const RegularFileHandle &patch);

// The 32-byte header of a patch that imports as this entry: its picture number and PIT data in
// their places, zeros elsewhere.
using TPatchHeader = std::array<char, std::size_t(PatchHeaderSize)>;
TPatchHeader PatchHeader(const TPictureEntry &entry);

// A patch read from a stream that cannot tell its length beforehand.
struct StreamedPatch
{
    TPictureEntry Entry;
    QByteArray Data;
};

// Reads a patch from a stream to its end: the header, then the data into one block. Reading
// stops as soon as the data passes the largest an entry can describe, refused with the
// package error, so that a source that never ends costs at most one such block of memory.
StreamedPatch ReadStreamedPatch(QIODevice &stream);

// Reads a patch from a regular file, opened without waiting on a name that is no regular file
// (RegularFileHandle): its header and its data in one read, the data into one new block taken
// from `memory` (given back when the read fails). The errors are those of RegularFileHandle and
// ReadPatchHeader.
StreamedPatch ReadPatchFile(const QString &fileName, PictureMemory &memory);
