#include "ManifestWriter.h"

#include "Manifest.h"
#include "PackageLayout.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <charconv>

using namespace ManifestKey;

namespace {

constexpr qsizetype OutputChunk = 64 * 1024;
constexpr int PlaceDigits = 4;  // at least
const char *const PatchSuffix = ".wlt";
const char *const Indent = "  ";

// `"key": `, as it opens a member of an object.
QByteArray member(const QString &key)
{
    return '"' + key.toLatin1() + "\": ";
}

// The text as a JSON string, quotes included: Qt's own encoding, and besides the controls that
// JSON escapes, DEL and the C1 controls as \u escapes too, so that printed text cannot act on
// a terminal.
QByteArray jsonString(const QString &text)
{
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

void appendHex(QByteArray &text, quint32 value, int width)
{
    char digits[8];
    for (int i = width - 1; i >= 0; --i, value >>= 4)
        digits[i] = "0123456789ABCDEF"[value & 0xF];
    text.append(digits, width);
}

void appendHexString(QByteArray &text, quint32 value, int width)
{
    text += '"';
    appendHex(text, value, width);
    text += '"';
}

void appendDecimal(QByteArray &text, std::uint64_t value, int width = 0)
{
    char digits[20];
    const char *end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const int length = int(end - digits);
    if (length < width)
        text.append(width - length, '0');
    text.append(digits, length);
}

int decimalDigits(std::size_t value)
{
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

void appendPatchFileName(QByteArray &text, std::size_t index, std::size_t count,
                         std::uint16_t number)
{
    appendDecimal(text, index + 1, std::max(PlaceDigits, decimalDigits(count)));
    text += '-';
    appendHex(text, number, PictureNumberDigits);
    text += PatchSuffix;
}

} // namespace

QString patchFileName(std::size_t index, std::size_t count, std::uint16_t number)
{
    QByteArray name;
    appendPatchFileName(name, index, count, number);
    return QString::fromLatin1(name);
}

ManifestWriter::ManifestWriter(Sink sink, Detail detail)
    : FSink(std::move(sink)), FDetail(detail)
{
    FText.reserve(OutputChunk + 256);
}

void ManifestWriter::writeHeader(const TPackHeader &header, const TAuthorBlock &author)
{
    FCount = header.Count;
    FText += "{\n";
    FText += Indent + member(Author) + jsonString(AuthorText(author)) + ",\n";
    FText += Indent + member(Version) + '"';
    appendDecimal(FText, header.VerMajor);
    FText += '.';
    appendDecimal(FText, header.VerMinor);
    FText += "\",\n";
    FText += Indent + member(Activity);
    appendHexString(FText, header.Activity, ActivityDigits);
    FText += ",\n";
    FText += Indent + member(Pictures) + '[';
}

void ManifestWriter::writePicture(std::size_t index, const TPictureEntry &entry)
{
    // What goes before each value, made once: a listing can run to millions of lines.
    static const QByteArray patchKey = QByteArray(Indent) + Indent + '{' + member(Patch) + '"';
    static const QByteArray numberKey = "\", " + member(Number);
    static const QByteArray activityKey = ", " + member(Activity);
    static const QByteArray pitDataKey = ", " + member(PitData);
    static const QByteArray offsetKey = ", " + member(Offset);
    static const QByteArray sizeKey = ", " + member(Size);

    FText += index == 0 ? "\n" : ",\n";
    FText += patchKey;
    appendPatchFileName(FText, index, FCount, entry.PicNo);
    FText += numberKey;
    appendHexString(FText, entry.PicNo, PictureNumberDigits);
    FText += activityKey;
    appendHexString(FText, entry.Activity, ActivityDigits);
    if (FDetail == Detail::PicturesAndLayout) {
        // The PIT data as the program shows it, its halves exchanged.
        FText += pitDataKey;
        appendHexString(FText, SwapHalves(entry.PitData), PitDataDigits);
        FText += offsetKey;
        appendDecimal(FText, entry.Offset);
        FText += sizeKey;
        appendDecimal(FText, entry.Size);
    }
    FText += '}';
    if (FText.size() >= OutputChunk)
        handOutFull();
}

void ManifestWriter::finish()
{
    FText += FCount == 0 ? "]\n}\n" : "\n  ]\n}\n";
    handOutFull();
}

void ManifestWriter::handOutFull()
{
    FSink(FText);
    FText.resize(0);
}
