#pragma once

// Appends to a file opened for writing: small writes gather in a buffer of its own, large ones
// and copies from another file go straight through, the copies by the kernel file to file
// where it can (copy_file_range, then sendfile). Errors name the file as given here and end
// with the system's reason.

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <memory>

#include <functional>

class QFileDevice;
class RegularFileHandle;

class FileOutput
{
public:
    static constexpr std::size_t DefaultBufferSize = std::size_t(1) << 20;

    // The buffer is allocated at the first write that needs it and released by finish().
    FileOutput(QFileDevice &file, QString name, std::size_t bufferSize = DefaultBufferSize);

    FileOutput(const FileOutput &) = delete;
    FileOutput &operator=(const FileOutput &) = delete;

    // Appends `length` bytes; raises EWriteError.
    void write(const char *data, qint64 length);
    // Appends `length` bytes of `source` from its byte `offset` on. A source that ends early
    // raises EReadError, a failed write EWriteError.
    void copyFrom(QFileDevice &source, qint64 offset, qint64 length);
    void copyFrom(const RegularFileHandle &source, qint64 offset, qint64 length);
    // Writes out what the buffer holds and goes on at byte `position` of the file; what is
    // skipped over reads as zeros until it is written. Raises EWriteError.
    void seek(qint64 position);
    // Writes out what the buffer holds.
    void flush();
    // Writes out what the buffer holds and releases it.
    void finish();

    const QString &name() const { return FName; }
    [[noreturn]] void failWrite(const QString &reason) const;

private:
    char *buffer();
    void writeThrough(const char *data, qint64 length);
    // Reads `length` bytes of the source from its byte `offset` on into `target`.
    using SourceReader = std::function<void(qint64 offset, char *target, qint64 length)>;
    void copy(int source, const SourceReader &read, qint64 offset, qint64 length);
    qint64 copyByKernel(int source, qint64 offset, qint64 length);
    void copyByReading(const SourceReader &read, qint64 offset, qint64 length);

    QFileDevice &FFile;
    QString FName;
    std::size_t FBufferSize;
    std::unique_ptr<char[]> FBuffer;
    std::size_t FBuffered = 0;
};
