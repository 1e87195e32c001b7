#include "ZMR.h"

#include "Streams.h"
#include "StringTable.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint32_t RecordSize = 16;           // header, entry and author block alike
constexpr qint64 PatchHeaderSize = 32;
constexpr qint64 PatchNumberOffset = 16;
constexpr qint64 PatchPitDataOffset = 20;
constexpr qint64 MaxFileLength = std::numeric_limits<std::uint32_t>::max();

constexpr const char *AuthorCodePage = "windows-1251";

constexpr TPackHeader DefaultHeader = {{'W', 'L', 'T', 'S'}, 1, 0, 0, 0, 0};
constexpr TAuthorBlock DefaultAuthor = {'K', 'o', 'r', 'v', 'e', 'l', '\xAE', ' ',
                                        'Z', 'M', 'R', ' ', 'F', 'i', 'l', 'e'};

const char *const SizeChangeRefused =
    "Размер картинки менять нельзя: он задан её данными (%1 байт, в записи %2)";
const char *const PackageTooLarge =
    "Пакет не поместится в файл: его длина %1 байт больше предельной %2 байт";
const char *const PatchTooLarge =
    "Файл-патч слишком велик: %1 байт данных картинки больше предельных %2 байт";

template <typename T>
T readLittleEndian(const char *bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Makes room for one more element, growing geometrically so that appends stay cheap.
template <typename T>
void reserveOneMore(std::vector<T> &items)
{
    if (items.size() == items.capacity())
        items.reserve(std::max<std::size_t>(16, items.size() * 2));
}

} // namespace

[[noreturn]] void RaiseGraphPackError(const QString &text)
{
    throw EGraphPackException(LoadStr(SGraphPackErrorPrefix) + QLatin1Char('\r') + text);
}

QString AuthorText(const TAuthorBlock &author)
{
    const auto end = std::find(author.begin(), author.end(), '\0');
    QStringDecoder decoder(AuthorCodePage);
    return decoder.decode(QByteArrayView(author.data(), end - author.begin()));
}

TAuthorBlock AuthorBlock(const QString &text)
{
    QStringEncoder encoder(AuthorCodePage);
    const QByteArray bytes = encoder.encode(text);
    TAuthorBlock block{};
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), qsizetype(block.size())),
                block.begin());
    return block;
}

std::uint16_t EncodeActivity(bool global, const TProfileFlags &profiles)
{
    std::uint16_t activity = global ? 0x8000 : 0;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        if (profiles[i])
            activity |= std::uint16_t(1u << i);
    }
    return activity;
}

void DecodeActivity(std::uint16_t activity, bool &global, TProfileFlags &profiles)
{
    global = (activity & 0x8000) != 0;
    for (std::size_t i = 0; i < profiles.size(); ++i)
        profiles[i] = (activity & (1u << i)) != 0;
}

std::uint32_t SwapHalves(std::uint32_t value)
{
    return std::rotl(value, 16);
}

TGraphicPack::TGraphicPack() : Header(DefaultHeader), Author(DefaultAuthor) {}

std::uint32_t TGraphicPack::GetDataOffset(std::uint32_t index) const
{
    if (index > FEntries.size())
        RaiseGraphPackError(LoadStr(SIndexOutOfRange));
    std::uint32_t offset = RecordSize * Header.Count + 2 * RecordSize;
    for (std::uint32_t i = 0; i < index; ++i)
        offset += FEntries[i].Size;
    return offset;
}

void TGraphicPack::GetItem(std::uint32_t index, TPictureEntry &entry) const
{
    if (index >= FEntries.size()) {
        std::memset(&entry, 0xFF, sizeof entry);
        RaiseGraphPackError(LoadStr(SIndexOutOfRange));
    }
    entry = FEntries[index];
}

void TGraphicPack::SetItem(std::uint32_t index, const TPictureEntry &entry)
{
    if (index >= FEntries.size())
        RaiseGraphPackError(LoadStr(SIndexOutOfRange));
    if (entry.Size != FEntries[index].Size) {
        RaiseGraphPackError(
            QString::fromUtf8(SizeChangeRefused).arg(FEntries[index].Size).arg(entry.Size));
    }
    FEntries[index] = entry;
}

void TGraphicPack::LoadFromFile(const QString &)
{
    RaiseGraphPackError(LoadStr(SMethodNotImplemented));
}

void TGraphicPack::checkFileLengthFits() const
{
    qint64 length = qint64(RecordSize) * (qint64(FEntries.size()) + 2);
    for (const TPictureEntry &entry : FEntries)
        length += entry.Size;
    if (length > MaxFileLength)
        RaiseGraphPackError(QString::fromUtf8(PackageTooLarge).arg(length).arg(MaxFileLength));
}

void TGraphicPack::SaveToFile(const QString &fileName)
{
    checkFileLengthFits();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(fileName);

    WriteBuffer(file, &Header, sizeof Header);
    // A running sum gives each entry the value of GetDataOffset(i) without summing the sizes
    // anew for every entry.
    std::uint32_t offset = GetDataOffset(0);
    for (TPictureEntry &entry : FEntries) {
        entry.Offset = offset;
        offset += entry.Size;
        WriteBuffer(file, &entry, sizeof entry);
    }
    WriteBuffer(file, Author.data(), qint64(Author.size()));
    for (std::size_t i = 0; i < FBlocks.size(); ++i)
        WriteBuffer(file, FBlocks[i].constData(), FEntries[i].Size);

    // The last buffered bytes reach the file only when it is flushed. QSaveFile::commit()
    // flushes too but, in Qt 6.4, does not look at that flush's result and would put a cut-off
    // file in place of the target, so the flush is done and checked here.
    if (!file.flush() || !file.commit())
        throw EWriteError();
}

void TGraphicPack::AddFromStream(QIODevice &stream)
{
    if (!stream.isReadable() || stream.isSequential() || !stream.seek(0))
        throw EReadError();
    const qint64 length = stream.size();
    if (length < PatchHeaderSize)
        throw EReadError();
    const qint64 dataLength = length - PatchHeaderSize;
    if (dataLength > std::numeric_limits<std::uint32_t>::max()) {
        RaiseGraphPackError(QString::fromUtf8(PatchTooLarge)
                                .arg(dataLength)
                                .arg(std::numeric_limits<std::uint32_t>::max()));
    }

    char header[PatchHeaderSize];
    ReadBuffer(stream, header, PatchHeaderSize);
    // The data goes straight from the stream into the new block: no further copy is held.
    QByteArray block(dataLength, Qt::Uninitialized);
    ReadBuffer(stream, block.data(), dataLength);

    TPictureEntry entry{};
    entry.PicNo = readLittleEndian<std::uint16_t>(header + PatchNumberOffset);
    entry.Activity = ImportedPictureActivity;
    entry.PitData = readLittleEndian<std::uint32_t>(header + PatchPitDataOffset);
    entry.Size = std::uint32_t(dataLength);
    appendPicture(entry, std::move(block));
}

void TGraphicPack::appendPicture(const TPictureEntry &entry, QByteArray block)
{
    // Reserving first makes both appends below unable to fail, so a failed allocation leaves
    // the package as it was.
    reserveOneMore(FEntries);
    reserveOneMore(FBlocks);
    FEntries.push_back(entry);
    FBlocks.push_back(std::move(block));
    if (FEntries.size() != FBlocks.size())
        RaiseGraphPackError(LoadStr(SItemCountMismatch));
    Header.Count = std::uint32_t(FEntries.size());
}

void TGraphicPack::AddFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly))
        throw EFOpenError(fileName);
    if (!file.isSequential()) {
        AddFromStream(file);
        return;
    }
    // A pipe or a device cannot seek: import from an in-memory image of what it delivers.
    QByteArray image = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EReadError();
    QBuffer buffer(&image);
    buffer.open(QIODevice::ReadOnly);
    AddFromStream(buffer);
}
