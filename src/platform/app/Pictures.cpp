#include "platform/app/Pictures.h"

#include <QImage>
#include <QPixmap>
#include <QResource>

namespace {

constexpr qsizetype RecordHeaderSize = 4;

// The picture records of one resource: each is its width and height (16 bits each,
// little-endian), then its pixels as Format_ARGB32_Premultiplied keeps them.
class PictureRecords
{
public:
    explicit PictureRecords(const QResource &resource)
    {
        // An uncompressed resource stays in the program's image for as long as it runs, so its
        // pixels are shown in place; a packed one is unpacked and its pixels are copied.
        if (resource.compressionAlgorithm() == QResource::NoCompression) {
            FData = QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                            resource.size());
            FStatic = true;
        } else {
            FData = resource.uncompressedData();
        }
    }

    // The next record as an image, or a null image at the end of the data.
    QImage next()
    {
        if (FData.size() - FOffset < RecordHeaderSize)
            return {};
        const auto *header = reinterpret_cast<const uchar *>(FData.constData() + FOffset);
        const int width = header[0] | header[1] << 8;
        const int height = header[2] | header[3] << 8;
        const qsizetype pixelBytes = qsizetype(width) * height * 4;
        if (width == 0 || height == 0 || FData.size() - FOffset - RecordHeaderSize < pixelBytes)
            return {};
        const auto *pixels = header + RecordHeaderSize;
        FOffset += RecordHeaderSize + pixelBytes;
        const QImage image(pixels, width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
        // QImage wants its rows on 32-bit boundaries.
        const bool aligned = reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0;
        return FStatic && aligned ? image : image.copy();
    }

private:
    QByteArray FData;
    bool FStatic = false;
    qsizetype FOffset = 0;
};

// Adds every drawn size of the picture `name` to `icon` for `mode`; false when there is no
// such picture.
bool addPicture(QIcon &icon, const QString &name, QIcon::Mode mode)
{
    const QResource resource(QStringLiteral(":/pictures/") + name);
    if (!resource.isValid())
        return false;
    PictureRecords records(resource);
    for (QImage image = records.next(); !image.isNull(); image = records.next())
        icon.addPixmap(QPixmap::fromImage(std::move(image)), mode);
    return true;
}

} // namespace

QIcon Pictures::Icon(const QString &name)
{
    QIcon icon;
    addPicture(icon, name, QIcon::Normal);
    return icon;
}

QIcon Pictures::Icon(const QString &name, const QString &disabledName)
{
    QIcon icon;
    if (addPicture(icon, name, QIcon::Normal))
        addPicture(icon, disabledName, QIcon::Disabled);
    return icon;
}
