/*
 * Writes a package's manifest as JSON text built by hand, so that its layout is fixed: writeHeader
 * opens the object and its pictures array, writePicture adds one line per picture, and finish
 * closes both. Text gathers in FText and goes to the sink each time it reaches OutputChunk bytes,
 * so memory stays bounded whatever the count of pictures. Calls must come as writeHeader, then
 * writePicture for index 0 upward, then finish; writePackage makes that order from a
 * PackageReader. Each picture line is made by Line in a buffer of its own before it is appended.
 */
#include "cli/ManifestWriter.h"

#include "cli/Manifest.h"
#include "package/FieldText.h"
#include "package/PackageReader.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <charconv>
#include <cstring>

using namespace ManifestKey;

namespace {

// FText goes to the sink once it holds this many bytes; the constructor reserves 256 more for the
// line that pushes it past.
constexpr qsizetype OutputChunk = 64 * 1024;
constexpr int PlaceDigits = 4; // at least
const char *const PatchSuffix = ".wlt";
const char *const Indent = "  ";

// `"key": `, as it opens a member of an object.
QByteArray member(const QString &key)
{
    // Only ManifestKey's names are passed here, and they are written without escaping.
    return '"' + key.toLatin1() + "\": ";
}

// The text as a JSON string, quotes included: Qt's own encoding, and besides the controls that
// JSON escapes, DEL and the C1 controls as \u escapes too, so that printed text cannot act on
// a terminal.
QByteArray jsonString(const QString &text)
{
    // The text is encoded as the only element of a compact array, and the brackets at either end
    // are cut off, so ["ab"] gives "ab" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    const QString quoted = QString::fromUtf8(array.mid(1, array.size() - 2));
    QString escaped;
    escaped.reserve(quoted.size());
    for (const QChar character : quoted) {
        const char16_t code = character.unicode();
        if (code >= 0x7F && code <= 0x9F)
            escaped += QStringLiteral("\\u%1").arg(int(code), 4, 16, QLatin1Char('0'));
        else
            escaped += character;
    }
    return escaped.toUtf8();
}

// The count of decimal digits, 1 for 0: 9 gives 1, 10 gives 2, 65535 gives 5.
int decimalDigits(std::size_t value)
{
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

// A line of the manifest, made in place: a listing can run to millions of lines.
class Line
{
public:
    // Each writer appends at FEnd and moves it on; the text is never terminated, and text() gives
    // its length.
    void put(QByteArrayView text)
    {
        std::memcpy(FEnd, text.data(), std::size_t(text.size()));
        FEnd += text.size();
    }

    // The returned position, just after the digits, becomes the line's new end.
    void putHex(quint32 value, int width) { FEnd = PutHexDigits(FEnd, value, width); }

    void putHexString(quint32 value, int width)
    {
        *FEnd++ = '"';
        putHex(value, width);
        *FEnd++ = '"';
    }

    // Decimal digits, zero-padded to `width`.
    void putDecimal(std::uint64_t value, int width = 0)
    {
        // Twenty digits hold any 64-bit value, so to_chars always has room.
        char digits[20];
        const char *end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        const auto length = int(end - digits);
        // For value 7 and width 4 there is one digit and three zeros go before it, giving 0007; a
        // longer value is never cut.
        if (length < width)
            FEnd = std::fill_n(FEnd, width - length, '0');
        put(QByteArrayView(digits, length));
    }

    void putPatchFileName(std::size_t index, std::size_t count, std::uint16_t number)
    {
        // For index 0 of 3 pictures this gives 0001; of 12345 pictures, 00001.
        putDecimal(index + 1, std::max(PlaceDigits, decimalDigits(count)));
        *FEnd++ = '-';
        putHex(number, PictureNumberDigits);
        put(PatchSuffix);
    }

    QByteArrayView text() const { return {FBuffer, FEnd - FBuffer}; }

private:
    char FBuffer[256]; // the longest line is some 150 characters
    char *FEnd = FBuffer;
};

} // namespace

// Built with the same Line code as the manifest's patch entries, so extract's file names and the
// manifest agree.
QString PatchFileName(std::size_t index, std::size_t count, std::uint16_t number)
{
    Line name;
    name.putPatchFileName(index, count, number);
    return QString::fromLatin1(name.text());
}

ManifestWriter::ManifestWriter(Sink sink, Detail detail) : FSink(std::move(sink)), FDetail(detail)
{
    FText.reserve(OutputChunk + 256);
}

void ManifestWriter::writeHeader(const TPackHeader &header, const TAuthorBlock &author)
{
    // The count sets the width of every place number and tells finish whether any picture was
    // written.
    FCount = header.Count;
    FText += "{\n";
    FText += Indent + member(Author) + jsonString(AuthorText(author)) + ",\n";
    // Written as a quoted string, major 1 and minor 2 giving "1.2", the form ParsePackageVersion
    // accepts.
    FText += Indent + member(Version) + '"' + QByteArray::number(header.VerMajor) + '.'
             + QByteArray::number(header.VerMinor) + "\",\n";
    Line activity;
    activity.putHexString(header.Activity, ActivityDigits);
    FText += Indent + member(Activity) + activity.text().toByteArray() + ",\n";
    // The array is left open; each picture begins its own line, and finish closes it.
    FText += Indent + member(Pictures) + '[';
}

void ManifestWriter::writePicture(std::size_t index, const TPictureEntry &entry)
{
    // What goes before each value, made once.
    static const QByteArray patchKey = QByteArray(Indent) + Indent + '{' + member(Patch) + '"';
    static const QByteArray numberKey = "\", " + member(Number);
    static const QByteArray activityKey = ", " + member(Activity);
    static const QByteArray pitDataKey = ", " + member(PitData);
    static const QByteArray offsetKey = ", " + member(Offset);
    static const QByteArray sizeKey = ", " + member(Size);

    Line line;
    // The comma goes before a picture rather than after it, so the last picture needs no
    // lookahead.
    line.put(index == 0 ? "\n" : ",\n");
    line.put(patchKey);
    line.putPatchFileName(index, FCount, entry.PicNo);
    line.put(numberKey);
    line.putHexString(entry.PicNo, PictureNumberDigits);
    line.put(activityKey);
    line.putHexString(entry.Activity, ActivityDigits);
    // Only this detail adds PIT data as a hex string and the offset and size in decimal.
    if (FDetail == Detail::PicturesAndLayout) {
        line.put(pitDataKey);
        line.putHexString(ShownPitData(entry.PitData), PitDataDigits);
        line.put(offsetKey);
        line.putDecimal(entry.Offset);
        line.put(sizeKey);
        line.putDecimal(entry.Size);
    }
    line.put("}");
    FText += line.text();
    // The check comes after a whole line is appended, so the sink receives only whole lines.
    if (FText.size() >= OutputChunk)
        handOutFull();
}

void ManifestWriter::finish()
{
    // An empty array closes on its own line, as "pictures": [], and any other array closes on a
    // line of its own.
    FText += FCount == 0 ? "]\n}\n" : "\n  ]\n}\n";
    handOutFull();
}

void ManifestWriter::handOutFull()
{
    FSink(FText);
    // The sink's view points into FText, so the sink must use it before returning.
    FText.resize(0);
}

void ManifestWriter::writePackage(PackageReader &package)
{
    writeHeader(package.header(), package.author());
    std::size_t index = 0;
    package.readEntries([&](std::span<const TPictureEntry> entries) {
        for (const TPictureEntry &entry : entries)
            writePicture(index++, entry);
    });
    finish();
}
