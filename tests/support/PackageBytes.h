#pragma once

// Package and patch files laid out byte by byte by the tests themselves, from the layout as
// documented, and read back the same way: zmrpack's own reader and writer are not used.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include <algorithm>

namespace PackageBytes {

struct Picture
{
    quint16 number = 0;
    quint16 activity = 0x807F;
    quint32 pitData = 0;
    QByteArray data;
};

struct Package
{
    quint8 major = 1;
    quint8 minor = 0;
    quint16 activity = 0;
    quint32 reserved = 0;
    QByteArray author = QByteArray::fromHex("4B6F7276656CAE205A4D522046696C65");
    QList<Picture> pictures;
};

// A picture's entry as read back from a package file.
struct Entry
{
    quint16 number;
    quint16 activity;
    quint32 pitData;
    quint32 offset;
    quint32 size;
};

inline QByteArray littleEndian(quint64 value, int width)
{
    QByteArray bytes;
    for (int i = 0; i < width; ++i)
        bytes += char(value >> (8 * i));
    return bytes;
}

inline quint32 littleEndianAt(const QByteArray &bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// The 32-byte header with the number at bytes 16-17 and the PIT data at 20-23, then the data;
// every other header byte is `filler`.
inline QByteArray patchBytes(quint16 number, quint32 pitData, const QByteArray &data,
                             char filler = 0)
{
    return QByteArray(16, filler) + littleEndian(number, 2) + QByteArray(2, filler)
           + littleEndian(pitData, 4) + QByteArray(8, filler) + data;
}

inline QByteArray patchBytes(const Picture &picture)
{
    return patchBytes(picture.number, picture.pitData, picture.data);
}

// The picture a patch makes when it is added: its number, PIT data and data, active as a new
// picture is (807F).
inline Picture pictureOf(const QByteArray &patch)
{
    return {quint16(littleEndianAt(patch, 16, 2)), 0x807F, littleEndianAt(patch, 20, 4),
            patch.mid(32)};
}

// Picture data that differs from byte to byte and from seed to seed, so that a block taken
// from the wrong place or shifted by a byte shows.
inline QByteArray patternData(qsizetype length, quint32 seed = 1)
{
    QByteArray data(length, Qt::Uninitialized);
    quint32 state = 0x9E3779B9u * (seed + 1);
    for (qsizetype i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        data[i] = char(state >> 24);
    }
    return data;
}

// A file's bytes, or a marker that names it when it cannot be read, so that a comparison
// with expected bytes fails and says why.
inline QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<cannot read ") + fileName.toUtf8() + '>';
    return file.readAll();
}

inline bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A patch file as patchBytes() lays it out.
inline bool writePatch(const QString &fileName, quint16 number, quint32 pitData,
                       const QByteArray &data, char filler = 0)
{
    return writeFile(fileName, patchBytes(number, pitData, data, filler));
}

// Header, entry table with the offsets worked out here, author block, the data back to back.
inline QByteArray packageBytes(const Package &package)
{
    const quint32 count = quint32(package.pictures.size());
    QByteArray bytes = "WLTS" + littleEndian(package.major, 1) + littleEndian(package.minor, 1)
                       + littleEndian(package.activity, 2) + littleEndian(package.reserved, 4)
                       + littleEndian(count, 4);
    quint32 offset = 32 + 16 * count;
    for (const Picture &picture : package.pictures) {
        bytes += littleEndian(picture.number, 2) + littleEndian(picture.activity, 2)
                 + littleEndian(picture.pitData, 4) + littleEndian(offset, 4)
                 + littleEndian(quint32(picture.data.size()), 4);
        offset += quint32(picture.data.size());
    }
    bytes += package.author;
    for (const Picture &picture : package.pictures)
        bytes += picture.data;
    return bytes;
}

inline QList<Entry> entriesOf(const QByteArray &package)
{
    QList<Entry> entries;
    const quint32 count = littleEndianAt(package, 12, 4);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype at = 16 + 16 * qsizetype(i);
        entries.append({quint16(littleEndianAt(package, at, 2)),
                        quint16(littleEndianAt(package, at + 2, 2)),
                        littleEndianAt(package, at + 4, 4), littleEndianAt(package, at + 8, 4),
                        littleEndianAt(package, at + 12, 4)});
    }
    return entries;
}

// The author block's text: its bytes up to the first zero byte, in code page 1251.
inline QString authorOf(const QByteArray &package)
{
    const qsizetype at = 16 + 16 * qsizetype(littleEndianAt(package, 12, 4));
    QByteArray block = package.mid(at, 16);
    if (const qsizetype zero = block.indexOf('\0'); zero >= 0)
        block.truncate(zero);
    QStringDecoder decoder("windows-1251");
    return decoder.decode(block);
}

// Upper-case hexadecimal digits, zero-padded to `width`.
inline QString hexText(quint32 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// The name extract gives picture `index` of `count`: place from 1, at least four digits.
inline QString patchName(qsizetype index, qsizetype count, quint16 number)
{
    const int width = std::max(4, int(QString::number(count).size()));
    return QStringLiteral("%1-%2.wlt")
        .arg(index + 1, width, 10, QLatin1Char('0'))
        .arg(hexText(number, 4));
}

} // namespace PackageBytes
