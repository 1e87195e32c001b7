#include "cli/ListCommand.h"

#include "cli/Console.h"
#include "cli/ManifestWriter.h"
#include "package/FieldText.h"
#include "package/PackageLayout.h"
#include "package/PackageReader.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr int HeaderLabelWidth = 10;
constexpr qsizetype OutputChunk = 64 * 1024;

// The column titles over the picture lines that pictureLine() makes.
const char *const ColumnTitles = "PicNo  PIT data        Size  Activity\n";

// "Label:" and its value in the column of values; no trailing blanks after an empty value.
QString headerLine(const QString &label, const QString &value)
{
    if (value.isEmpty())
        return label + QLatin1Char('\n');
    return label.leftJustified(HeaderLabelWidth) + value + QLatin1Char('\n');
}

QString headerLines(const TPackHeader &header, const TAuthorBlock &author)
{
    return headerLine(QStringLiteral("Version:"),
                      QStringLiteral("%1.%2").arg(header.VerMajor).arg(header.VerMinor))
           + headerLine(QStringLiteral("Activity:"), ActivityText(header.Activity))
           + headerLine(QStringLiteral("Author:"), EscapeControls(AuthorText(author)))
           + headerLine(QStringLiteral("Count:"), QString::number(header.Count));
}

char *putSpaces(char *out, int count)
{
    return std::fill_n(out, count, ' ');
}

// "PicNo  PIT data        Size  Activity": picture number and PIT data (halves exchanged) in
// hexadecimal, left-aligned; size in decimal, right-aligned in the ten digits of 4294967295;
// activity in hexadecimal. Made by hand: a listing can run to millions of lines.
void appendPictureLine(QByteArray &text, const TPictureEntry &entry)
{
    char line[40];
    char *out = putSpaces(PutHexDigits(line, entry.PicNo, PictureNumberDigits), 3);
    out = putSpaces(PutHexDigits(out, ShownPitData(entry.PitData), PitDataDigits), 2);
    char size[10];
    const char *sizeEnd = std::to_chars(size, size + sizeof size, entry.Size).ptr;
    out = std::copy(static_cast<const char *>(size), sizeEnd,
                    putSpaces(out, int(sizeof size - (sizeEnd - size))));
    out = PutHexDigits(putSpaces(out, 2), entry.Activity, ActivityDigits);
    *out++ = '\n';
    text.append(line, out - line);
}

void printText(PackageReader &package)
{
    QByteArray text = (headerLines(package.header(), package.author()) + QLatin1Char('\n')
                       + QLatin1String(ColumnTitles))
                          .toUtf8();
    text.reserve(OutputChunk + 64);
    package.readEntries([&text](std::span<const TPictureEntry> entries) {
        for (const TPictureEntry &entry : entries) {
            appendPictureLine(text, entry);
            if (text.size() >= OutputChunk) {
                WriteOutBytes(text);
                text.resize(0);
            }
        }
    });
    WriteOutBytes(text);
}

void printJson(PackageReader &package)
{
    ManifestWriter(WriteOutBytes, ManifestWriter::Detail::PicturesAndLayout).writePackage(package);
}

} // namespace

void RunList(const ListRequest &request)
{
    PackageReader package(request.package);
    // The whole layout is checked before the first line is printed.
    package.readEntries([](std::span<const TPictureEntry>) {});
    if (request.json)
        printJson(package);
    else
        printText(package);
}
