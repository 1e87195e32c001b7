#include "package/PictureMemory.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <cstdint>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// The large page the system may back a piece with, and the stretch made ready at a time.
constexpr std::size_t LargePage = std::size_t(2) << 20;
// Older system headers lack it; kernels before 5.14 refuse it, and the pages then come one by
// one, on first use, as from the heap.
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

std::size_t roundUp(std::size_t value, std::size_t to)
{
    return (value + to - 1) / to * to;
}

// A mapping of `size` bytes (a multiple of LargePage) starting on a large page's boundary, so
// that every 2 MiB of it can be one large page.
char *mapAligned(std::size_t size)
{
    const std::size_t mapped = size + LargePage;
    void *address = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                           -1, 0);
    if (address == MAP_FAILED)
        throw std::bad_alloc();
    char *const raw = static_cast<char *>(address);
    char *const start =
        reinterpret_cast<char *>(roundUp(reinterpret_cast<std::uintptr_t>(raw), LargePage));
    if (start != raw)
        ::munmap(raw, std::size_t(start - raw));
    char *const end = start + size;
    if (end != raw + mapped)
        ::munmap(end, std::size_t(raw + mapped - end));
    return start;
}
#endif

} // namespace

// Pieces of packages that are gone, kept as they are for the next ones (New, then Add
// again), as the heap's allocator keeps what is freed: pages the system has just supplied cost
// more to have supplied again than to reuse.
struct PictureMemory::Spare
{
    static constexpr std::size_t MostPieces = 16; // 1 GiB
    std::mutex lock;
    std::vector<Piece> pieces;

    // Never destroyed, so that a package that goes at the program's exit, after the static
    // objects, still finds it.
    static Spare &instance()
    {
        static Spare *const spare = new Spare;
        return *spare;
    }
};

PictureMemory::~PictureMemory()
{
#ifdef Q_OS_LINUX
    Spare &spare = Spare::instance();
    const std::lock_guard<std::mutex> lock(spare.lock);
    for (const Piece &piece : FPieces) {
        if (spare.pieces.size() < Spare::MostPieces) {
            spare.pieces.reserve(Spare::MostPieces);
            spare.pieces.push_back({piece.start, 0, piece.ready});
        } else {
            ::munmap(piece.start, PieceSize);
        }
    }
#endif
}

void PictureMemory::newPiece()
{
#ifdef Q_OS_LINUX
    FPieces.reserve(FPieces.size() + 1);
    {
        Spare &spare = Spare::instance();
        const std::lock_guard<std::mutex> lock(spare.lock);
        if (!spare.pieces.empty()) {
            FPieces.push_back(spare.pieces.back());
            spare.pieces.pop_back();
            return;
        }
    }
    Piece piece;
    piece.start = mapAligned(PieceSize);
    // Only a hint: large pages need far fewer faults (on a virtual machine, far fewer trips to
    // its host) to supply than 4 KiB ones; where they are off, the pieces work the same.
    ::madvise(piece.start, PieceSize, MADV_HUGEPAGE);
    FPieces.push_back(piece);
#endif
}

PictureMemory::Block PictureMemory::take(qint64 size)
{
#ifdef Q_OS_LINUX
    if (size > 0 && size <= LargestPlaced) {
        const std::size_t length = std::size_t(size);
        if (FPieces.empty() || PieceSize - FPieces.back().used < length)
            newPiece();
        Piece &piece = FPieces.back();
        char *const target = piece.start + piece.used;
        const std::size_t end = piece.used + length;
        if (end > piece.ready) {
            // Made ready in one call rather than page by page as the read writes into it; a
            // kernel that does not know the call leaves that to the read.
            const std::size_t ready = std::min(roundUp(end, LargePage), PieceSize);
            if (::madvise(piece.start + piece.ready, ready - piece.ready, MADV_POPULATE_WRITE) != 0
                && errno == ENOMEM)
                throw std::bad_alloc();
            piece.ready = ready;
        }
        piece.used = end;
        return {QByteArray::fromRawData(target, size), target};
    }
#endif
    Block block{QByteArray(size, Qt::Uninitialized), nullptr};
    block.target = block.data.data();
    return block;
}

void PictureMemory::giveBack(const QByteArray &block)
{
    if (FPieces.empty() || block.isEmpty())
        return;
    Piece &piece = FPieces.back();
    const std::size_t length = std::size_t(block.size());
    if (length <= piece.used && block.constData() == piece.start + (piece.used - length))
        piece.used -= length;
}
