// Writes the fuzz targets' seeds into the folder given (fuzz/seeds in the tree), one folder per
// target: packages saved by the program's own writer and laid out by the tests' byte builders,
// patches, numbers. Run by `scripts/fuzz seeds`; the files are small, so that the fuzzer
// starts from every form quickly.

#include "cli/ManifestWriter.h"
#include "package/PackageReader.h"
#include "package/PatchFile.h"
#include "package/ZMR.h"
#include "support/PackageBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

// Set by main before any seed is written; every seed folder lies below it.
QString Root;

// Creates the target's folder as needed, and ends the run with status 1 on any failure, so no seed
// set is ever left half written unnoticed.
void write(const QString &target, const QString &name, const QByteArray &bytes)
{
    const QString folder = Root + QLatin1Char('/') + target;
    if (!QDir().mkpath(folder) || !PackageBytes::writeFile(folder + QLatin1Char('/') + name, bytes)) {
        std::fprintf(stderr, "cannot write %s/%s\n", qPrintable(folder), qPrintable(name));
        std::exit(1);
    }
}

// A package made by the model and saved by its writer.
QByteArray savedPackage(const QList<QByteArray> &patches, void (*change)(TGraphicPack &) = nullptr)
{
    TGraphicPack pack;
    // Taken by value because QBuffer needs a non-const QByteArray, and the list's elements are
    // const.
    for (QByteArray patch : patches) {
        QBuffer buffer(&patch);
        buffer.open(QIODevice::ReadOnly);
        pack.AddFromStream(buffer);
    }
    if (change)
        change(pack);
    // Each saved package is written to the same temporary path, read back and removed again, so
    // only its bytes survive.
    const QString path = QDir::temp().filePath(QStringLiteral("zmr-seed.zmr"));
    pack.SaveToFile(path);
    const QByteArray bytes = PackageBytes::readFile(path);
    QFile::remove(path);
    return bytes;
}

void packageSeeds()
{
    using namespace PackageBytes;
    const QString target = QStringLiteral("package_reader");
    write(target, QStringLiteral("saved-empty.zmr"), savedPackage({}));
    write(target, QStringLiteral("saved-two-pictures.zmr"),
          savedPackage({patchBytes(5, 0x00020001, patternData(30, 1)),
                        patchBytes(12, 3, patternData(7, 2))}));
    // Numbers, PIT data and activities at their largest, a picture with no data, and after adding,
    // a version, activities and author changed through the model.
    write(target, QStringLiteral("saved-edited.zmr"),
          savedPackage({patchBytes(0xFFFF, 0xFFFFFFFF, patternData(9, 3)), patchBytes(1, 0, {})},
                       [](TGraphicPack &pack) {
                           pack.Header.VerMajor = 255;
                           pack.Header.Activity = 0x80FF;
                           pack.Author = AuthorBlock(QStringLiteral("Иван"));
                           TPictureEntry entry{};
                           pack.GetItem(0, entry);
                           entry.Activity = 0x8000;
                           pack.SetItem(0, entry);
                       }));

    Package many;
    // 24 pictures numbered 0, 37, …, 851 (i × 37), with activity 807F and 0 to 4 data bytes each
    // (i % 5).
    for (int i = 0; i < 24; ++i)
        many.pictures.append({quint16(i * 37), quint16(0x807F), quint32(i), patternData(i % 5, quint32(i))});
    write(target, QStringLiteral("built-24-small-pictures.zmr"), packageBytes(many));

    Package oddities;
    oddities.reserved = 0x01020304;
    oddities.activity = 0x7F00;
    // 7 odd bytes (a zero, a byte above 0x7F, a DEL) and 9 letters: a 16-byte author block.
    oddities.author = QByteArray("ab\0cd\x98\x7F", 7) + QByteArray(9, 'z');
    oddities.pictures = {{1, 0x7FFF, 0xDEADBEEF, {}}, {2, 0, 1, "x"}};
    write(target, QStringLiteral("built-reserved-bits-and-author-bytes.zmr"), packageBytes(oddities));

    // A valid empty package followed by four bytes it does not account for.
    QByteArray trailing = packageBytes(Package{});
    trailing += "tail";
    write(target, QStringLiteral("broken-trailing-data.zmr"), trailing);
    QByteArray shifted = packageBytes(many);
    // 16 + 16 × 3 + 8 = 72: byte 8 of the fourth 16-byte picture record after the 16-byte start,
    // one more than it was.
    shifted[16 + 16 * 3 + 8] = char(shifted[16 + 16 * 3 + 8] + 1);
    write(target, QStringLiteral("broken-offset.zmr"), shifted);
}

void patchSeeds()
{
    using namespace PackageBytes;
    const QString target = QStringLiteral("patch_file");
    write(target, QStringLiteral("header-only.wlt"), patchBytes(1, 2, {}));
    write(target, QStringLiteral("five.wlt"), patchBytes(5, 0x00020001, patternData(300, 5)));
    write(target, QStringLiteral("filled-header.wlt"), patchBytes(0xFFFF, 0x80000001, "data", '\xFF'));
    // The header-only patch with its last byte cut off.
    write(target, QStringLiteral("short.wlt"), patchBytes(1, 2, {}).first(31));
    // What extract writes, through the patch header writer.
    const TPatchHeader header = PatchHeader({0x080F, 0x807F, 0x12345678, 0, 3});
    // The header written by PatchHeader from its five values, followed by three data bytes.
    write(target, QStringLiteral("extracted.wlt"), QByteArray(header.data(), header.size()) + "abc");
}

void numberSeeds()
{
    const QString target = QStringLiteral("strtoint");
    // Edges of number parsing: the int range's two ends, a plus sign, leading and trailing spaces,
    // the $ and 0x prefixes with and without digits, a lone minus, a non-ASCII digit and many
    // leading zeros.
    const char *const numbers[] = {"2063",     "-2147483648", "2147483647", "+17",   "  12",
                                   "$7FFFFFFF", "0x80F",      "X0fF",      "$",     "0x",
                                   "-",        "1 ",          "٢",         "00000000000042"};
    int i = 0;
    for (const char *number : numbers)
        write(target, QStringLiteral("%1.txt").arg(++i, 2, 10, QLatin1Char('0')), number);
}

// The manifest that list --json (`layout`) or extract prints of a package, by the program's
// own reader and manifest writer.
QByteArray manifestOf(const QByteArray &package, ManifestWriter::Detail detail)
{
    const QString path = QDir::temp().filePath(QStringLiteral("zmr-seed.zmr"));
    PackageBytes::writeFile(path, package);
    QByteArray text;
    {
        PackageReader reader(path);
        ManifestWriter([&](QByteArrayView part) { text += part; }, detail).writePackage(reader);
    }
    QFile::remove(path);
    return text;
}

// The fuzz target lays the patches beside the manifest: a.wlt, b.wlt and c.wlt, and the same
// pictures under the names extract gives them (fuzz_manifest.cpp).
void manifestSeeds()
{
    using namespace PackageBytes;
    const QString target = QStringLiteral("manifest");
    // Data bytes a, b, c, … as fuzz_manifest writes its patches, so that these pictures match the
    // patches a.wlt, b.wlt and c.wlt that the manifest target lays beside each input.
    auto data = [](int size) {
        QByteArray bytes;
        for (int i = 0; i < size; ++i)
            bytes += char('a' + i % 26);
        return bytes;
    };
    Package package;
    package.major = 2;
    package.minor = 1;
    package.activity = 0x8003;
    package.author = QByteArray("\xC8\xE2\xE0\xED", 4) + QByteArray(12, '\0');
    package.pictures = {{5, 0x807F, 0x00020001, data(30)}, {12, 0x0001, 3, data(7)},
                        {0, 0x80FF, 0xFFFFFFFF, {}}};
    // The same package described twice: once as extract describes it, once with its layout as list
    // --json does.
    write(target, QStringLiteral("extract.json"), manifestOf(packageBytes(package), ManifestWriter::Detail::Pictures));
    write(target, QStringLiteral("list-json.json"),
          manifestOf(packageBytes(package), ManifestWriter::Detail::PicturesAndLayout));
    Package odd;
    // A control byte, a byte above 0x7F and a DEL, then thirteen letters: 16 bytes.
    odd.author = QByteArray("\x01\x98\x7F", 3) + QByteArray(13, 'x');
    write(target, QStringLiteral("author-controls.json"), manifestOf(packageBytes(odd), ManifestWriter::Detail::Pictures));

    write(target, QStringLiteral("by-hand.json"),
          "{\"author\": \"Korvel\\u00ae\", \"version\": \"255.0\", \"activity\": 32768,\n"
          " \"pictures\": [{\"patch\": \"a.wlt\"}, {\"patch\": \"b.wlt\", \"number\": 2063, "
          "\"activity\": \"807f\"},\n {\"patch\": \"c.wlt\", \"pitData\": \"FFFFFFFF\", \"size\": 0}]}\n");
    // Every field at its largest, as a JSON number and as hexadecimal text: a mutation of one
    // digit then tries the value just past the limit.
    write(target, QStringLiteral("limits.json"),
          "{\"version\": \"255.255\", \"activity\": 33023, \"pictures\": [\n"
          " {\"patch\": \"a.wlt\", \"number\": 65535, \"activity\": 33023, \"pitData\": 4294967295},\n"
          " {\"patch\": \"b.wlt\", \"number\": \"FFFF\", \"activity\": \"80FF\", \"pitData\": \"FFFFFFFF\"}]}\n");
    // Edge cases: an empty author, an object with no keys, a lone surrogate escape, and a key the
    // manifest does not know.
    write(target, QStringLiteral("empty-author.json"), "{\"author\": \"\", \"pictures\": []}");
    write(target, QStringLiteral("no-keys.json"), "{}");
    write(target, QStringLiteral("surrogate.json"), "{\"author\": \"\\ud800\"}");
    write(target, QStringLiteral("unknown-key.json"), "{\"pictures\": [{\"patch\": \"a.wlt\", \"colour\": 1}]}");
}

void commandLineSeeds()
{
    const QString target = QStringLiteral("command_line");
    // The arguments after the program's name, each ended by a zero byte but the last.
    const QList<QList<QByteArray>> lines = {
        {"build", "-o", "out.zmr", "a.wlt", "b.wlt"},
        {"build", "--manifest", "m.json", "--output=x.zmr", "--author", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD",
         "--version", "2.1", "--activity", "0x8003"},
        {"list", "--json", "p.zmr"},
        {"extract", "-d", "dir", "--force", "p.zmr"},
        {"--help"},
        {"-v"},
        {"build", "--help"},
        {"list"},
        {"build", "-o", "\xFF.zmr"},
        {"build", "-o", "o.zmr", "--activity", "$7F00"},
        {"build", "-o", "out.zmr", "a.wlt", "--patches-from", "-"},
        {"build", "--patches-from=names.txt", "--manifest", "m.json", "-o", "o.zmr"},
    };
    int i = 0;
    for (const QList<QByteArray> &line : lines)
        write(target, QStringLiteral("%1.args").arg(++i, 2, 10, QLatin1Char('0')), line.join('\0'));
}

} // namespace

int main(int argc, char *argv[])
{
    // Status 2 for a wrong command line; write uses status 1 for a failed seed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zmr_fuzz_seeds FOLDER\n");
        return 2;
    }
    // decodeName turns the argument from the system's encoding for file names into a QString.
    Root = QFile::decodeName(argv[1]);
    packageSeeds();
    patchSeeds();
    numberSeeds();
    manifestSeeds();
    commandLineSeeds();
    return 0;
}
