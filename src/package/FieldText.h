#pragma once

// How the program shows the fields of its records, in the window, in zmrpack's listing and in
// manifests: upper-case hexadecimal digits with leading zeros, as many as the field holds, and
// the PIT data word with its 16-bit halves exchanged; a size in decimal.

#include <QString>

#include <cstdint>

constexpr int PictureNumberDigits = 4;
constexpr int ActivityDigits = 4;
constexpr int PitDataDigits = 8;

// Upper-case hexadecimal digits of `value`, at least `digits` of them with leading zeros, no
// prefix.
QString HexDigits(std::uint32_t value, int digits);
// The lowest `digits` of those digits written at `out`, for output made by hand, a line of
// millions at a time; returns the end of what it wrote.
char *PutHexDigits(char *out, std::uint32_t value, int digits);

// The PIT data word as the program shows it and reads it back: its halves exchanged, which
// the same exchange undoes.
std::uint32_t ShownPitData(std::uint32_t pitData);

QString PictureNumberText(std::uint16_t picNo);
QString PitDataText(std::uint32_t pitData);
QString ActivityText(std::uint16_t activity);
QString SizeText(std::uint32_t size);
