#pragma once

// Unit ZMR: a picture package in memory, its file writer and the picture-patch importer.

#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QIODevice;

static_assert(std::endian::native == std::endian::little,
              "package records are held in memory in their little-endian file layout");

// The package header: the first 16 bytes of a package file.
struct TPackHeader
{
    std::array<char, 4> Signature; // "WLTS"
    std::uint8_t VerMajor;
    std::uint8_t VerMinor;
    std::uint16_t Activity; // package-level activity word
    std::uint32_t Reserved; // held and written unchanged
    std::uint32_t Count;    // number of picture entries
};

// One picture's entry in the package's entry table.
struct TPictureEntry
{
    std::uint16_t PicNo;    // the picture's number in the PIT
    std::uint16_t Activity; // the picture's activity word
    std::uint32_t PitData;  // PIT data word from the patch header
    std::uint32_t Offset;   // where the data block starts in the file written last
    std::uint32_t Size;     // length of the data block

    bool operator==(const TPictureEntry &) const = default;
};

static_assert(sizeof(TPackHeader) == 16 && offsetof(TPackHeader, VerMajor) == 4
              && offsetof(TPackHeader, Activity) == 6 && offsetof(TPackHeader, Reserved) == 8
              && offsetof(TPackHeader, Count) == 12);
static_assert(sizeof(TPictureEntry) == 16 && offsetof(TPictureEntry, Activity) == 2
              && offsetof(TPictureEntry, PitData) == 4 && offsetof(TPictureEntry, Offset) == 8
              && offsetof(TPictureEntry, Size) == 12);

// The author block: 16 bytes of code page 1251 text, zero-padded, no terminator when full.
using TAuthorBlock = std::array<char, 16>;

// The author block as text: its bytes up to the first zero byte, or all 16.
QString AuthorText(const TAuthorBlock &author);
// The text's bytes in code page 1251 from the first byte on, zero bytes after them up to the
// 16th. Callers pass at most 16 characters that the code page holds; anything further is cut.
TAuthorBlock AuthorBlock(const QString &text);

// The activity word: bit 15 the global switch, bit i profile i + 1, bits 8 to 14 zero.
using TProfileFlags = std::array<bool, 8>;
constexpr std::uint16_t ImportedPictureActivity = 0x807F;

// The package's own error: the message is "TGraphicPack:", a carriage return and the text.
class EGraphPackException : public Exception
{
public:
    using Exception::Exception;
};

[[noreturn]] void RaiseGraphPackError(const QString &text);

std::uint16_t EncodeActivity(bool global, const TProfileFlags &profiles);
void DecodeActivity(std::uint16_t activity, bool &global, TProfileFlags &profiles);
std::uint32_t SwapHalves(std::uint32_t value);

// Told the bytes written so far and the file's total every few MiB while a package is saved;
// returning false stops the save.
using SaveProgress = std::function<bool(qint64 written, qint64 total)>;

class TGraphicPack
{
public:
    TGraphicPack();

    TPackHeader Header;
    TAuthorBlock Author;

    const std::vector<TPictureEntry> &Entries() const { return FEntries; }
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
    // exist yet, and a replaced file keeps its mode, owner and group. Returns true when
    // written, false when `progress` stopped the save: the target is then left as it was.
    bool SaveToFile(const QString &fileName, const SaveProgress &progress = {});
    // Appends one picture from a picture patch: the stream's whole content from its first
    // byte; the stream is left at its end. The package is unchanged when the import fails.
    void AddFromStream(QIODevice &stream);
    void AddFromFile(const QString &fileName);

private:
    void appendPicture(const TPictureEntry &entry, QByteArray block);

    std::vector<TPictureEntry> FEntries;
    std::vector<QByteArray> FBlocks;
};
