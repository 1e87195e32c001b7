#include "package/ZMR.h"

#include "package/PackageLayout.h"
#include "package/PackageStrings.h"
#include "package/PackageWriter.h"
#include "package/PatchFile.h"
#include "platform/core/StringTable.h"
#include "platform/io/Streams.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace {

constexpr TPackHeader DefaultHeader = {PackageSignature, 1, 0, 0, 0, 0};
constexpr TAuthorBlock DefaultAuthor = {'K', 'o', 'r', 'v', 'e', 'l', '\xAE', ' ',
                                        'Z', 'M', 'R', ' ', 'F', 'i', 'l',    'e'};

const char *const SizeChangeRefused =
    "Размер картинки менять нельзя: он задан её данными (%1 байт, в записи %2)";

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
    std::uint32_t offset = PackageDataStart(Header.Count);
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

bool TGraphicPack::SaveToFile(const QString &fileName, const SaveProgress &progress)
{
    const auto writeBlock = [this](std::size_t index, PackageOutput &output) {
        output.write(FBlocks[index].constData(), FEntries[index].Size);
    };
    return WritePackage(fileName, Header, FEntries, Author, writeBlock, progress);
}

void TGraphicPack::AddFromStream(QIODevice &stream)
{
    if (!stream.isReadable() || stream.isSequential())
        throw EReadError(StreamFileName(stream));
    SeekStream(stream, 0);
    const TPictureEntry entry = ReadPatchHeader(stream, stream.size());
    // The data goes straight from the stream into the new block: no further copy is held.
    QByteArray block(entry.Size, Qt::Uninitialized);
    ReadBuffer(stream, block.data(), entry.Size);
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
    QFile file;
    OpenPatchFile(file, fileName);
    if (!file.isSequential()) {
        AddFromStream(file);
        return;
    }
    // A pipe or a device cannot seek nor tell its length: its data is read to its end
    // straight into the new block, cut off at the largest block an entry can describe.
    StreamedPatch patch = ReadStreamedPatch(file);
    appendPicture(patch.Entry, std::move(patch.Data));
}
