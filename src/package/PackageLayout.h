#pragma once

// The facts of the package file's and the picture patch's layouts that more than one reader
// or writer needs: record sizes and positions, where the data blocks go, the signature, the
// author's code page and the activity word's reserved bits. The records themselves are in
// PackageRecords.h.

#include <QtGlobal>

#include <array>
#include <cstdint>

// The package header, each entry and the author block are 16 bytes long.
constexpr qint64 PackageRecordSize = 16;
// A package without pictures: the header and the author block.
constexpr qint64 EmptyPackageSize = 2 * PackageRecordSize;
// Where the header holds the picture count.
constexpr qint64 PackageCountPosition = 12;
constexpr std::array<char, 4> PackageSignature = {'W', 'L', 'T', 'S'};

// The header comes first, then the entry table, then the author block, then the data blocks.
constexpr qint64 EntryPosition(qint64 index)
{
    return PackageRecordSize * (index + 1);
}
constexpr qint64 AuthorPosition(qint64 count)
{
    return EntryPosition(count);
}
constexpr qint64 PackageDataStart(qint64 count)
{
    return AuthorPosition(count) + PackageRecordSize;
}

// The data blocks follow the author block back to back, in table order: where each one
// starts is the running sum of the sizes before it. Every writer, reader and checker of a
// package places its blocks with this.
class BlockPositions
{
public:
    explicit constexpr BlockPositions(qint64 count) : FNext(PackageDataStart(count)) {}

    // Where the next block starts; it is then passed over, `size` bytes long.
    constexpr qint64 place(std::uint32_t size)
    {
        const qint64 start = FNext;
        FNext += size;
        return start;
    }
    // Where the next block would start: the end of the blocks placed so far.
    constexpr qint64 end() const { return FNext; }

private:
    qint64 FNext;
};

// A picture patch: a 32-byte header, of which only the picture number and the PIT data are
// used, followed by the picture data.
constexpr qint64 PatchHeaderSize = 32;
constexpr qint64 PatchNumberPosition = 16;  // uint16
constexpr qint64 PatchPitDataPosition = 20; // uint32

// The author block's text encoding: one byte per character.
constexpr const char *AuthorCodePage = "windows-1251";

// Bits 8 to 14 of an activity word are zero: bit 15 is the global switch, bits 0 to 7 the
// profiles 1 to 8.
constexpr std::uint16_t ActivityReservedBits = 0x7F00;
