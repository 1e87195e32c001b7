#pragma once

// Writes a package as a manifest (Manifest.h), as it is read: the header first, then one line
// per picture, handed out a piece at a time, so that memory stays the same whatever the
// number of pictures.

#include "package/PackageRecords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <functional>

class PackageReader;

// The name under which `zmrpack extract` writes picture `index` (counted from 0) of a package
// of `count` pictures: its place counted from 1, in four decimal digits or as many as `count`
// has, a hyphen and its number in four hexadecimal digits, as in "0001-080F.wlt".
QString PatchFileName(std::size_t index, std::size_t count, std::uint16_t number);

class ManifestWriter
{
public:
    using Sink = std::function<void(QByteArrayView)>;
    // What the manifest tells of each picture besides its patch, number and activity.
    enum class Detail { Pictures, PicturesAndLayout /* PIT data, offset and size */ };

    ManifestWriter(Sink sink, Detail detail);

    void writeHeader(const TPackHeader &header, const TAuthorBlock &author);
    // Picture `index`, in order from 0 to the header's count - 1.
    void writePicture(std::size_t index, const TPictureEntry &entry);
    // Ends the document and hands out what is left.
    void finish();
    // The whole manifest of a package as the reader reads it: header, every picture, end.
    void writePackage(PackageReader &package);

private:
    void handOutFull();

    Sink FSink;
    Detail FDetail;
    std::size_t FCount = 0;
    QByteArray FText;
};
