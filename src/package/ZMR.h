#pragma once

// Unit ZMR: a picture package in memory, saved through the package writer and filled by the
// picture-patch import. Its records are in PackageRecords.h.

#include "package/PackageError.h"
#include "package/PackageRecords.h"
#include "package/PackageWriter.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class PictureMemory;
class QIODevice;

class TGraphicPack
{
public:
    TGraphicPack();

    TPackHeader Header;
    TAuthorBlock Author;

    const std::vector<TPictureEntry> &Entries() const { return FEntries; }
    // The pictures' data. The blocks of pictures read from regular files live in memory the
    // package holds (PictureMemory): a copy of one stays valid while the package, or a copy of
    // it, does.
    const std::vector<QByteArray> &Blocks() const { return FBlocks; }

    // Position of block `index` in the file: header, Header.Count entries, author block and
    // the sizes of the blocks before it, modulo 2^32. `index` may equal the entry count.
    std::uint32_t GetDataOffset(std::uint32_t index) const;
    // Copies entry `index` into `entry`; out of range, sets `entry` to all ones and raises.
    void GetItem(std::uint32_t index, TPictureEntry &entry) const;
    // Replaces entry `index` whole. Refuses a record whose Size differs from the block's.
    void SetItem(std::uint32_t index, const TPictureEntry &entry);

    // Reading packages is not provided: always raises "Метод не реализован".
    void LoadFromFile(const QString &fileName);
    // Writes the package file, storing every computed Offset into its entry. The target is
    // replaced only once the whole file has been written; it must be a regular file or not
    // exist yet, and a replaced file keeps its mode, owner and group. A Header.Count other than
    // the number of entries is refused before anything is written. Returns true when
    // written, false when `progress` stopped the save: the target is then left as it was.
    bool SaveToFile(const QString &fileName, const SaveProgress &progress = {});
    // Appends one picture from a picture patch: the stream's whole content from its first
    // byte; the stream is left at its end. The package is unchanged when the import fails.
    void AddFromStream(QIODevice &stream);
    void AddFromFile(const QString &fileName);
    // The same from a file that must be a regular one, refused at once otherwise (as
    // OpenRegularFile refuses it), read in one call straight into the new block, which small
    // pictures take from memory held for many of them (PictureMemory).
    void AddFromRegularFile(const QString &fileName);

private:
    void appendPicture(const TPictureEntry &entry, QByteArray block);

    // Shared by copies of the package, whose blocks point into it.
    std::shared_ptr<PictureMemory> FMemory;
    std::vector<TPictureEntry> FEntries;
    std::vector<QByteArray> FBlocks;
};
