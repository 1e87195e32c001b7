#include "package/ZMR.h"

#include "package/PackageLayout.h"
#include "package/PackageStrings.h"
#include "package/PackageWriter.h"
#include "package/PatchFile.h"
#include "package/PictureMemory.h"
#include "platform/core/StringTable.h"
#include "platform/io/RegularFile.h"
#include "platform/io/Streams.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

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

TGraphicPack::TGraphicPack() : Header(DefaultPackageHeader), Author(DefaultAuthorBlock) {}

std::uint32_t TGraphicPack::GetDataOffset(std::uint32_t index) const
{
    if (index > FEntries.size())
        RaiseGraphPackError(LoadStr(SIndexOutOfRange));
    BlockPositions blocks{Header.Count};
    for (std::uint32_t i = 0; i < index; ++i)
        blocks.place(FEntries[i].Size);
    return std::uint32_t(blocks.end());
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

void TGraphicPack::AddFromRegularFile(const QString &fileName)
{
    if (!FMemory)
        FMemory = std::make_shared<PictureMemory>();
    StreamedPatch patch = ReadPatchFile(fileName, *FMemory);
    try {
        appendPicture(patch.Entry, patch.Data);
    } catch (...) {
        FMemory->giveBack(patch.Data);
        throw;
    }
}

void TGraphicPack::AddFromFile(const QString &fileName)
{
    QFile file;
    OpenForReading(file, fileName);
    if (!file.isSequential()) {
        AddFromStream(file);
        return;
    }
    // A pipe or a device cannot seek nor tell its length: its data is read to its end
    // straight into the new block, cut off at the largest block an entry can describe.
    StreamedPatch patch = ReadStreamedPatch(file);
    appendPicture(patch.Entry, std::move(patch.Data));
}
