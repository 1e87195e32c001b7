// The manifest parser behind `zmrpack build --manifest`. The input is a manifest; the patches it
// may name (a.wlt, b.wlt, c.wlt, and the names extract gives the seeds' pictures) lie beside it.
//
// Oracles besides not crashing:
// - a refusal is a failure of wrong input (exit status 2) with a message that names the
//   manifest; no other exception comes out;
// - what an accepted manifest gives is what Qt's own JSON reader reads in it, where that reads
//   it: the version, activity, numbers, activities, PIT data, offsets and sizes given (hexadecimal
//   strings or integers), an author of ASCII text, the patches in order;
// - ReadManifest, which reads plain JSON as it comes and leaves the rest to the reader of Qt's
//   document (ParseManifest), accepts and refuses what ParseManifest does, with the same
//   description and the same message; its reader of plain JSON alone, given the text a few
//   bytes at a time, accepts nothing that ParseManifest refuses and reads it the same;
// - an accepted manifest whose patches are all there is built (build --manifest; a patch that
//   contradicts what the manifest states of it is refused with a message), and the package
//   that list --json describes is what the manifest asked for: its version, activity and
//   author, and per picture the number and activity given or the patch's number and 807F,
//   the PIT data and size of its patch;
// - list --json's document, saved beside the patches, is itself an accepted manifest that
//   builds the same package, and extract + build --manifest gives it back byte for byte.

#include "FuzzSupport.h"
#include "RoundTrip.h"

#include "cli/Manifest.h"
#include "cli/ManifestWriter.h"
#include "package/PackageReader.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Patch
{
    const char *name;
    std::uint16_t number;
    std::uint32_t pitData;
    int size;
};

// The patches beside the manifest; the seeds' packages are made of the same pictures.
const Patch Patches[] = {
    {"a.wlt", 5, 0x00020001, 30},         {"b.wlt", 12, 3, 7},
    {"c.wlt", 0, 0xFFFFFFFF, 0},          {"0001-0005.wlt", 5, 0x00020001, 30},
    {"0002-000C.wlt", 12, 3, 7},          {"0003-0000.wlt", 0, 0xFFFFFFFF, 0},
};

QByteArray patchBytes(const Patch &patch)
{
    QByteArray bytes(32, '\0');
    for (int i = 0; i < 2; ++i)
        bytes[16 + i] = char(patch.number >> (8 * i));
    for (int i = 0; i < 4; ++i)
        bytes[20 + i] = char(patch.pitData >> (8 * i));
    for (int i = 0; i < patch.size; ++i)
        bytes += char('a' + i % 26);
    return bytes;
}

void writePatches()
{
    static bool written = false;
    if (written)
        return;
    for (const Patch &patch : Patches)
        WriteScratchFile(QLatin1String(patch.name), patchBytes(patch));
    written = true;
}

QString hex(std::uint32_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// What list --json says of the package file.
QByteArray listJson(const QString &package)
{
    QByteArray text;
    PackageReader reader(package);
    ManifestWriter([&](QByteArrayView part) { text += part; },
                   ManifestWriter::Detail::PicturesAndLayout)
        .writePackage(reader);
    return text;
}

void expectField(const QJsonObject &object, const QString &key, const QString &expected,
                 const QString &where)
{
    FUZZ_CHECK(object.value(key).toString() == expected,
               QStringLiteral("%1%2 is %3, the manifest asked for %4")
                   .arg(where, key, object.value(key).toString(), expected));
}

// The listing of the package built from `description` against what the description asked.
void checkListing(const PackageDescription &description, const QByteArray &listing,
                  const QByteArray &package)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(listing, &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError && document.isObject(),
               QStringLiteral("list --json is no JSON object: ") + error.errorString());
    const QJsonObject root = document.object();
    const QString version = description.version ? QStringLiteral("%1.%2")
                                                      .arg(description.version->major)
                                                      .arg(description.version->minor)
                                                : QStringLiteral("1.0");
    expectField(root, QStringLiteral("version"), version, {});
    expectField(root, QStringLiteral("activity"), hex(description.activity.value_or(0), 4), {});
    const TAuthorBlock author = description.author.value_or(DefaultAuthorBlock);
    const qsizetype count = qsizetype(description.pictures.size());
    FUZZ_CHECK(package.size() >= 32 + 16 * count
                   && QByteArrayView(package).sliced(16 + 16 * count, 16)
                          == QByteArrayView(author.data(), 16),
               QStringLiteral("the author block is not the manifest's"));

    const QJsonArray pictures = root.value(QStringLiteral("pictures")).toArray();
    FUZZ_CHECK(pictures.size() == count, QStringLiteral("%1 pictures listed, %2 described")
                                             .arg(pictures.size())
                                             .arg(count));
    for (qsizetype i = 0; i < count; ++i) {
        const PictureDescription asked = description.pictures[std::size_t(i)];
        const QByteArray patch = ReadWholeFile(asked.patch);
        const QJsonObject listed = pictures[i].toObject();
        const QString where = QStringLiteral("pictures[%1].").arg(i);
        const std::uint32_t patchNumber = std::uint32_t(LittleEndianAt(patch, 16, 2));
        const std::uint32_t pitData = std::uint32_t(LittleEndianAt(patch, 20, 4));
        expectField(listed, QStringLiteral("number"), hex(asked.number.value_or(patchNumber), 4),
                    where);
        expectField(listed, QStringLiteral("activity"), hex(asked.activity.value_or(0x807F), 4),
                    where);
        expectField(listed, QStringLiteral("pitData"), hex((pitData << 16) | (pitData >> 16), 8),
                    where);
        FUZZ_CHECK(listed.value(QStringLiteral("size")).toInteger() == patch.size() - 32,
                   where + QStringLiteral("size is not the patch's"));
    }
}

// The value of a number key as the manifest gives it: hexadecimal digits in a string or a
// JSON integer; nothing when it is neither (the parser then must have refused it).
std::optional<std::uint64_t> givenNumber(const QJsonValue &value)
{
    if (value.isString()) {
        bool ok = false;
        const qulonglong number = value.toString().toULongLong(&ok, 16);
        return ok ? std::optional<std::uint64_t>(number) : std::nullopt;
    }
    if (value.isDouble() && value.toDouble() >= 0 && value.toDouble() < 1e19)
        return std::uint64_t(value.toDouble());
    return std::nullopt;
}

template <typename T>
void expectGiven(const QJsonObject &object, const QString &key, const std::optional<T> &read,
                 const QString &where)
{
    if (!object.contains(key)) {
        FUZZ_CHECK(!read, where + key + QStringLiteral(" read, but not given"));
        return;
    }
    const std::optional<std::uint64_t> given = givenNumber(object.value(key));
    FUZZ_CHECK(read && given && *given == std::uint64_t(*read),
               QStringLiteral("%1%2 read as %3, given %4")
                   .arg(where, key, read ? QString::number(std::uint64_t(*read)) : QStringLiteral("nothing"),
                        QString::fromUtf8(QJsonDocument(QJsonArray{object.value(key)}).toJson(QJsonDocument::Compact))));
}

// An accepted manifest against Qt's reading of the same text.
void checkReading(const QByteArray &text, const QString &manifest,
                  const PackageDescription &description)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject root = document.object();
    const QString version = root.value(QStringLiteral("version")).toString();
    if (root.contains(QStringLiteral("version"))) {
        FUZZ_CHECK(description.version
                       && version.section(u'.', 0, 0).toUInt() == description.version->major
                       && version.section(u'.', 1).toUInt() == description.version->minor,
                   QStringLiteral("version \"%1\" read otherwise").arg(version));
    } else {
        FUZZ_CHECK(!description.version, QStringLiteral("version read, but not given"));
    }
    expectGiven(root, QStringLiteral("activity"), description.activity, {});
    const QString author = root.value(QStringLiteral("author")).toString();
    if (root.contains(QStringLiteral("author")) && author.size() <= 16) {
        bool ascii = true;
        for (const QChar c : author)
            ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
        TAuthorBlock block{};
        for (qsizetype i = 0; i < author.size(); ++i)
            block[std::size_t(i)] = char(author[i].unicode());
        FUZZ_CHECK(!ascii || (description.author && *description.author == block),
                   QStringLiteral("author \"%1\" read otherwise").arg(author));
    }
    const QJsonArray pictures = root.value(QStringLiteral("pictures")).toArray();
    FUZZ_CHECK(qsizetype(description.pictures.size()) == pictures.size(),
               QStringLiteral("%1 pictures read, %2 given").arg(description.pictures.size()).arg(pictures.size()));
    const QDir folder = QFileInfo(manifest).dir();
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QJsonObject given = pictures[i].toObject();
        const PictureDescription read = description.pictures[std::size_t(i)];
        const QString where = QStringLiteral("pictures[%1].").arg(i);
        const QString patch = given.value(QStringLiteral("patch")).toString();
        FUZZ_CHECK(QFileInfo(read.patch) == QFileInfo(folder, patch),
                   where + QStringLiteral("patch \"%1\" read as \"%2\"").arg(patch, read.patch));
        expectGiven(given, QStringLiteral("number"), read.number, where);
        expectGiven(given, QStringLiteral("activity"), read.activity, where);
        std::optional<std::uint32_t> shownPitData;
        if (read.pitData)
            shownPitData = (*read.pitData << 16) | (*read.pitData >> 16);
        expectGiven(given, QStringLiteral("pitData"), shownPitData, where);
        expectGiven(given, QStringLiteral("offset"), read.offset, where);
        expectGiven(given, QStringLiteral("size"), read.size, where);
    }
}

// The reader of plain JSON alone, given the text a few bytes at a time (so that every token is
// met split across reads), against the reader of Qt's document.
void checkStream(const QByteArray &text, const QString &manifest)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    const qint64 chunk = 1 + (text.isEmpty() ? 0 : quint8(text.back()) % 13);
    const std::optional<PackageDescription> streamed = StreamManifest(buffer, manifest, chunk);
    if (!streamed)
        return;
    PackageDescription read;
    try {
        read = ParseManifest(text, manifest);
    } catch (...) {
        FuzzFail("the plain JSON reader accepted what ParseManifest refuses",
                 CurrentFailure().text());
    }
    FUZZ_CHECK(*streamed == read,
               QStringLiteral("the plain JSON reader read otherwise than ParseManifest"));
}

Failure readFailure(const char *step, const QString &manifest)
{
    const Failure failure = CurrentFailure();
    CheckFailure(step, failure, ExitWrongInput);
    FUZZ_CHECK(failure.text().contains(manifest),
               QStringLiteral("%1: the refusal does not name the manifest: %2")
                   .arg(QLatin1String(step), failure.text()));
    return failure;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    writePatches();
    const QString manifest = WriteScratchFile(QStringLiteral("m.json"), InputBytes(data, size));
    const QByteArray text = InputBytes(data, size).toByteArray();
    checkStream(text, manifest);
    PackageDescription description;
    try {
        description = ReadManifest(manifest);
    } catch (...) {
        const Failure failure = readFailure("ReadManifest", manifest);
        try {
            ParseManifest(text, manifest);
        } catch (...) {
            FUZZ_CHECK(CurrentFailure().text() == failure.text(),
                       QStringLiteral("ReadManifest refused with \"%1\", ParseManifest with \"%2\"")
                           .arg(failure.text(), CurrentFailure().text()));
            return 0;
        }
        FuzzFail("ReadManifest refused what ParseManifest accepts", failure.text());
    }
    try {
        FUZZ_CHECK(ParseManifest(text, manifest) == description,
                   QStringLiteral("ReadManifest read otherwise than ParseManifest"));
    } catch (...) {
        FuzzFail("ReadManifest accepted what ParseManifest refuses", CurrentFailure().text());
    }
    checkReading(text, manifest, description);
    for (std::size_t i = 0; i < description.pictures.size(); ++i) {
        const PictureDescription picture = description.pictures[i];
        FUZZ_CHECK(!picture.patch.isEmpty(), QStringLiteral("a picture without a patch"));
        if (!QFileInfo(picture.patch).isFile())
            return 0;
    }

    const QString built = ScratchFolder() + QStringLiteral("/built.zmr");
    try {
        RunBuild(BuildRequest{built, manifest, {}});
    } catch (...) {
        // What the manifest states of a patch may contradict it: wrong input, with a message.
        readFailure("build --manifest", manifest);
        return 0;
    }
    const QByteArray package = ReadWholeFile(built);
    const QByteArray listing = listJson(built);
    checkListing(description, listing, package);

    // list --json's document beside the patches it names builds the same package.
    std::optional<Failure> refusal;
    FUZZ_CHECK(ExtractAndBuildAgain(built, package, refusal),
               QStringLiteral("extract refused a package built from a manifest: ")
                   + (refusal ? refusal->text() : QString()));
    const QString listed = ScratchFolder() + QStringLiteral("/extracted/listed.json");
    WriteScratchFile(QStringLiteral("extracted/listed.json"), listing);
    const QString again = ScratchFolder() + QStringLiteral("/listed.zmr");
    try {
        RunBuild(BuildRequest{again, listed, {}});
    } catch (...) {
        FuzzFail("build --manifest of list --json's document", CurrentFailure().text());
    }
    FUZZ_CHECK(ReadWholeFile(again) == package,
               QStringLiteral("list --json's document built another package"));
    return 0;
}
