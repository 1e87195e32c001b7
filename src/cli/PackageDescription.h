#pragma once

// What `zmrpack build` makes a package from, given on the command line or in a manifest: the
// package's properties and, in order, its pictures' patches with the values that override what
// the patch gives. Unset values keep those of a new package and of an imported patch.

#include "cli/OptionValues.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct PictureDescription
{
    QString patch; // the patch file, as it is opened
    std::optional<std::uint16_t> number;
    std::optional<std::uint16_t> activity;
    // What a listing states of the picture; a build checks them against the patch and the
    // package being built. The PIT data word as stored, not with its halves exchanged.
    std::optional<std::uint32_t> pitData;
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> size;
};

struct PackageDescription
{
    QString manifest; // the manifest it was read from, for messages; empty for the command line
    std::optional<TAuthorBlock> author;
    std::optional<PackageVersion> version;
    std::optional<std::uint16_t> activity;
    std::vector<PictureDescription> pictures;
};
