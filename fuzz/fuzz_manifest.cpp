// The manifest parser behind `zmrpack build --manifest`. The input is a manifest; the patches it
// may name (a.wlt, b.wlt, c.wlt, and the names extract gives the seeds' pictures) lie beside it.
//
// Oracles besides not crashing:
// - a refusal is a failure of wrong input (exit status 2) with a message that names the
//   manifest; no other exception comes out;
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
    ManifestWriter writer([&](QByteArrayView part) { text += part; },
                          ManifestWriter::Detail::PicturesAndLayout);
    writer.writeHeader(reader.header(), reader.author());
    std::size_t index = 0;
    reader.readEntries([&](std::span<const TPictureEntry> entries) {
        for (const TPictureEntry &entry : entries)
            writer.writePicture(index++, entry);
    });
    writer.finish();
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
        const PictureDescription &asked = description.pictures[std::size_t(i)];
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
    PackageDescription description;
    try {
        description = ReadManifest(manifest);
    } catch (...) {
        readFailure("ReadManifest", manifest);
        return 0;
    }
    for (const PictureDescription &picture : description.pictures) {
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
