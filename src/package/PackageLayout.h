#pragma once

// The facts of the package file's and the picture patch's layouts that more than one reader
// or writer needs: record sizes and positions, the signature, the author's code page, the
// activity word's reserved bits and how many hexadecimal digits show each field. The records
// themselves are TPackHeader and TPictureEntry in ZMR.h.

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

// Upper-case hexadecimal digits in which the program shows picture numbers and activity
// words, and PIT data (with its halves exchanged).
constexpr int PictureNumberDigits = 4;
constexpr int ActivityDigits = 4;
constexpr int PitDataDigits = 8;
