#pragma once

// What `zmrpack build` makes a package from, given on the command line or in a manifest: the
// package's properties and, in order, its pictures' patches with the values that override what
// the patch gives. Unset values keep those of a new package and of an imported patch.

#include "cli/OptionValues.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// What a description gives of a picture besides its patch.
struct PictureValues
{
    std::optional<std::uint16_t> number;
    std::optional<std::uint16_t> activity;
    // What a listing states of the picture; a build checks them against the patch and the
    // package being built. The PIT data word as stored, not with its halves exchanged.
    std::optional<std::uint32_t> pitData;
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> size;

    bool operator==(const PictureValues &) const = default;
};

struct PictureDescription : PictureValues
{
    QString patch; // the patch file, as it is opened
};

// The pictures of a description, in order, held compactly: each picture's values in 24 bytes
// beside the end of its file name, the file names as UTF-8 in one block and their folders in
// another, once for each run of names in the same folder; where a PictureDescription each
// would take some 150 bytes with its QString, the 65,535 pictures of a package take a few MiB
// whether their names are short or absolute paths. The records are kept in a deque, whose
// growth copies nothing. A name is handed out as the file to open: a relative name is taken
// from the list's folder.
class PictureList
{
public:
    PictureList() = default;
    // `folder` is where relative names start; empty or "." leaves them as they are.
    explicit PictureList(QString folder) : FFolder(std::move(folder)) {}

    // A name that is valid UTF-8 and holds no U+0000.
    void append(QByteArrayView utf8Name, const PictureValues &values = {});
    // A name that holds no U+0000 and no lone surrogate, which UTF-8 gives back unchanged.
    void append(const QString &name, const PictureValues &values = {})
    {
        append(QByteArrayView(name.toUtf8()), values);
    }

    std::size_t size() const { return FPictures.size(); }
    bool empty() const { return FPictures.empty(); }
    // The patch's name as it is opened, and the values given.
    PictureDescription operator[](std::size_t index) const;

    bool operator==(const PictureList &) const = default;

private:
    // A picture's values, each with its bit in `given` when it is set.
    struct Stored
    {
        std::uint32_t nameEnd; // in FNames
        std::uint32_t pitData;
        std::uint32_t offset;
        std::uint32_t size;
        std::uint16_t number;
        std::uint16_t activity;
        std::uint8_t given;

        bool operator==(const Stored &) const = default;
    };

    // The pictures from `first` on, up to the next run, are in the folder that ends at
    // `folderEnd` in FFolders (with its "/").
    struct Run
    {
        std::uint32_t first;
        std::uint32_t folderEnd;

        bool operator==(const Run &) const = default;
    };

    QByteArrayView folderOf(std::size_t index) const;

    QString FFolder;
    QByteArray FNames;   // the file names, without their folders
    QByteArray FFolders; // the folders of the runs
    std::vector<Run> FRuns;
    std::deque<Stored> FPictures;
};

struct PackageDescription
{
    QString manifest; // the manifest it was read from, for messages; empty for the command line
    std::optional<TAuthorBlock> author;
    std::optional<PackageVersion> version;
    std::optional<std::uint16_t> activity;
    PictureList pictures;

    bool operator==(const PackageDescription &) const = default;
};
