#pragma once

// Memory for the data blocks of imported pictures, taken from the system in large pieces.
//
// A package of many small pictures (up to 65,535 of 16 KiB, 1 GiB) read into blocks of their
// own from the heap made the system supply that memory one 4 KiB page at a time, on the first
// write into each page: some 260,000 page faults for 1 GiB, which on a virtual machine cost
// more than the reading itself. Here blocks are placed one after the other in pieces of 64 MiB
// that the system may back with large (2 MiB) pages, and each 2 MiB stretch of a piece is made
// ready (its pages supplied) in one call before data is read into it. The pieces of a package
// that is gone serve the next one (up to 1 GiB of them), as freed heap memory would.

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <vector>

class PictureMemory
{
public:
    // Blocks up to this size go into the pieces; larger ones are ordinary QByteArrays.
    static constexpr qint64 LargestPlaced = qint64(1) << 20;
    // The size of one piece.
    static constexpr std::size_t PieceSize = std::size_t(64) << 20;

    PictureMemory() = default;
    ~PictureMemory();
    PictureMemory(const PictureMemory &) = delete;
    PictureMemory &operator=(const PictureMemory &) = delete;

    // A new block of `size` bytes, its contents undefined, and where to write them. A placed
    // block is a QByteArray over this object's memory (QByteArray::fromRawData): it stays valid
    // as long as this object does, and must be written through `target`, since writing through
    // the QByteArray would copy it. Raises std::bad_alloc when the memory cannot be had.
    struct Block
    {
        QByteArray data;
        char *target = nullptr;
    };
    Block take(qint64 size);
    // Gives back the block taken last, whose content is not kept (its read failed), so that the
    // next block takes its place. Any other block is left where it is.
    void giveBack(const QByteArray &block);

    // Bytes of the system's memory the pieces take, made ready or not.
    std::size_t reservedBytes() const { return FPieces.size() * PieceSize; }

private:
    struct Spare;
    struct Piece
    {
        char *start = nullptr;
        std::size_t used = 0;  // bytes handed out, from the start
        std::size_t ready = 0; // bytes made ready, from the start
    };
    void newPiece();

    std::vector<Piece> FPieces;
};
