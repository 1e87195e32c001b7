#pragma once

// What the fuzz targets share: a finding that ends the run with a report, and a scratch folder
// on a memory file system for the files a reader or writer needs.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Reports a wrong result (what was expected and what came) and aborts, which libFuzzer and the
// replay both take as a finding.
[[noreturn]] void FuzzFail(const char *check, const QString &detail);

#define FUZZ_CHECK(condition, detail)                                                         \
    do {                                                                                      \
        if (!(condition))                                                                     \
            FuzzFail(#condition, (detail));                                                   \
    } while (false)

// A folder of this process's own, on /dev/shm where there is one (no disk is touched), else
// in the temporary folder; removed when the process ends.
const QString &ScratchFolder();

// Writes `bytes` to the file `name` in the scratch folder, replacing it, and returns its path.
QString WriteScratchFile(const QString &name, QByteArrayView bytes);

// A file's whole content; a finding when it cannot be read.
QByteArray ReadWholeFile(const QString &path);

// The input as a byte array without a copy; valid while the input is.
inline QByteArrayView InputBytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Unsigned little-endian integers read from a byte string, independently of the program's
// records.
inline std::uint64_t LittleEndianAt(QByteArrayView bytes, qsizetype at, int width)
{
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
