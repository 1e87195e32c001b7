#pragma once

// The records of a package file as they lie in it (the header, a picture's entry, the author
// block), the values a new package starts from, and the codecs of their fields: the author's
// text, the activity word and the PIT data word. The model, its reader and writer and zmrpack
// all share them.

#include "package/PackageLayout.h"

#include <QString>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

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

static_assert(sizeof(TPackHeader) == PackageRecordSize && offsetof(TPackHeader, VerMajor) == 4
              && offsetof(TPackHeader, Activity) == 6 && offsetof(TPackHeader, Reserved) == 8
              && offsetof(TPackHeader, Count) == PackageCountPosition);
static_assert(sizeof(TPictureEntry) == PackageRecordSize && offsetof(TPictureEntry, Activity) == 2
              && offsetof(TPictureEntry, PitData) == 4 && offsetof(TPictureEntry, Offset) == 8
              && offsetof(TPictureEntry, Size) == 12);

// The author block: 16 bytes of code page 1251 text, zero-padded, no terminator when full.
using TAuthorBlock = std::array<char, 16>;

// What a new package holds: version 1.0, no activity, no pictures, and the program's author.
constexpr TPackHeader DefaultPackageHeader = {PackageSignature, 1, 0, 0, 0, 0};
constexpr TAuthorBlock DefaultAuthorBlock = {'K', 'o', 'r', 'v', 'e', 'l', '\xAE', ' ',
                                             'Z', 'M', 'R', ' ', 'F', 'i', 'l',    'e'};
// The activity word of a picture imported from a patch: global, profiles 1 to 7.
constexpr std::uint16_t ImportedPictureActivity = 0x807F;

// The author block as text: its bytes up to the first zero byte, or all 16.
QString AuthorText(const TAuthorBlock &author);
// The text's bytes in code page 1251 from the first byte on, zero bytes after them up to the
// 16th. Callers pass at most 16 characters that the code page holds; anything further is cut.
TAuthorBlock AuthorBlock(const QString &text);

// The activity word: bit 15 the global switch, bit i profile i + 1, bits 8 to 14 zero.
using TProfileFlags = std::array<bool, 8>;
std::uint16_t EncodeActivity(bool global, const TProfileFlags &profiles);
void DecodeActivity(std::uint16_t activity, bool &global, TProfileFlags &profiles);

// The word with its 16-bit halves exchanged.
std::uint32_t SwapHalves(std::uint32_t value);
