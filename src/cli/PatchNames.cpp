#include "cli/PatchNames.h"

#include "cli/Console.h"
#include "cli/Failure.h"
#include "platform/core/Exceptions.h"
#include "platform/io/RegularFile.h"
#include "platform/io/Streams.h"

#include <QFile>

#include <cstdio>

namespace {

// The longest path the system opens (PATH_MAX on Linux, its final zero byte aside); a longer
// line is no name, and a source without line feeds stops here.
constexpr qsizetype MaxNameLength = 4095;
constexpr qint64 ChunkLength = 64 * 1024;
// Of a long name, a message shows the start.
constexpr qsizetype ShownBytes = 40;

[[noreturn]] void failLine(qint64 line, QByteArrayView name, const QString &fault)
{
    const QString shown = EscapeBytes(name.first(std::min(name.size(), ShownBytes)).toByteArray())
                          + (name.size() > ShownBytes ? QStringLiteral("…") : QString());
    throw Failure::wrongInput(QStringLiteral("line %1, \"%2\": %3").arg(line).arg(shown, fault));
}

// A part of line `line`, before it is whole: what can be refused at once is, so that a
// source without line feeds (/dev/zero) is refused at its first bytes.
void checkPart(qint64 line, const QByteArray &name)
{
    if (name.contains('\0'))
        failLine(line, name,
                 QStringLiteral("the name holds a NUL byte, which no file name may "
                                "hold"));
    if (name.size() > MaxNameLength) {
        failLine(line, name,
                 QStringLiteral("longer than %1 bytes, more than a file name may be")
                     .arg(MaxNameLength));
    }
}

// Whole line `line`: the name it gives, if any.
void takeName(qint64 line, const QByteArray &name, PictureList &pictures)
{
    if (name.isEmpty())
        return;
    if (name.contains('\r')) {
        failLine(line, name,
                 QStringLiteral("the name holds a carriage return: the names are "
                                "separated by line feeds alone, not CR LF"));
    }
    // As the command line's names: one that would not come back to the same bytes as a file
    // name is refused, since a file of another name would be used in its place.
    if (QFile::encodeName(QFile::decodeName(name)) != name)
        failLine(line, name,
                 QStringLiteral("the name cannot be represented: it is not valid "
                                "UTF-8"));
    pictures.append(QByteArrayView(name));
}

void openList(QFile &file, const QString &fileName)
{
    if (fileName != StandardInputName) {
        OpenForReading(file, fileName);
        return;
    }
    if (!file.open(stdin, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw EFOpenError(fileName, file.errorString());
}

} // namespace

void ReadPatchNames(const QString &fileName, PictureList &pictures)
{
    const QString shownName = fileName == StandardInputName ? QStringLiteral("standard input")
                                                            : fileName;
    OnFile(shownName, [&] {
        QFile file;
        openList(file, fileName);
        QByteArray chunk(ChunkLength, Qt::Uninitialized);
        QByteArray name;
        qint64 line = 1;
        for (qint64 got = ReadNext(file, chunk.data(), ChunkLength); got > 0;
             got = ReadNext(file, chunk.data(), ChunkLength)) {
            QByteArrayView rest(chunk.constData(), got);
            for (qsizetype end = rest.indexOf('\n'); end >= 0; end = rest.indexOf('\n')) {
                name += rest.first(end);
                checkPart(line, name);
                takeName(line, name, pictures);
                name.clear();
                ++line;
                rest = rest.sliced(end + 1);
            }
            name += rest;
            checkPart(line, name);
        }
        takeName(line, name, pictures);
    });
}
