#include "cli/Manifest.h"

#include "cli/Console.h"
#include "package/FieldText.h"
#include "package/PackageLayout.h"
#include "platform/io/RegularFile.h"
#include "platform/io/Streams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <cmath>

using namespace ManifestKey;

namespace {

// Some hundred MiB describe millions of pictures; a source that never ends stops here.
constexpr qint64 MaxManifestLength = qint64(512) << 20;

const QStringList PackageKeys = {Author, Version, Activity, Pictures};
const QStringList PictureKeys = {Patch, Number, Activity, PitData, Offset, Size};

QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// A number or a string as the manifest gives it; of a long string, its start.
QString shown(const QJsonValue &value)
{
    if (value.isString())
        return QuotedForMessage(value.toString());
    return QString::number(value.toDouble(), 'g', 17);
}

// A key as a message names it: of a long one, its start.
QString shownKey(const QString &key)
{
    const QString quoted = QuotedForMessage(key);
    return quoted.mid(1, quoted.size() - 2);
}

// "line 3, column 7" of a byte position in the text.
QString lineAndColumn(const QByteArray &text, qsizetype position)
{
    const QByteArray before = text.left(position);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return QStringLiteral("line %1, column %2")
        .arg(before.count('\n') + 1)
        .arg(position - lineStart + 1);
}

class ManifestParser
{
public:
    explicit ManifestParser(const QString &fileName)
        : FName(fileName), FFolder(QFileInfo(fileName).path())
    {}

    PackageDescription parse(const QByteArray &json) const;

private:
    [[noreturn]] static void fail(const QString &key, const QString &fault)
    {
        throw Failure::wrongInput(fault).within(key);
    }

    QJsonObject object(const QJsonValue &value, const QString &key, const QStringList &known) const;
    void checkCharacters(const QString &text, const QString &key) const;
    QString text(const QJsonValue &value, const QString &key) const;
    std::uint32_t whole(const QJsonValue &value, const QString &key, int bits) const;
    std::uint32_t hexadecimal(const QJsonValue &value, const QString &key, int bits,
                              const char *example) const;
    std::uint16_t activity(const QJsonValue &value, const QString &key) const;
    PictureDescription picture(const QJsonValue &value, std::size_t index) const;
    QString patchPath(const QString &patch) const;

    QString FName;
    QString FFolder; // where relative patch paths start
};

PackageDescription ManifestParser::parse(const QByteArray &json) const
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        fail(lineAndColumn(json, error.offset),
             error.errorString() + QLatin1String(" in the JSON text"));
    }
    if (!document.isObject()) {
        throw Failure::wrongInput(
            QStringLiteral("the document is %1, expected an object")
                .arg(document.isArray() ? typeName(QJsonArray()) : typeName(QJsonValue())));
    }
    const QJsonObject root = object(document.object(), QString(), PackageKeys);

    PackageDescription package;
    package.manifest = FName;
    if (root.contains(Author)) {
        const QString author = text(root[Author], Author);
        package.author = AtKey(Author, [&] {
            return EncodeAuthor(author, QString(), UnassignedBytes::AsC1Controls);
        });
    }
    if (root.contains(Version)) {
        if (!root[Version].isString()) {
            fail(Version, typeName(root[Version])
                              + QStringLiteral(", expected a string \"MAJOR.MINOR\" such as "
                                               "\"1.0\""));
        }
        const QString version = text(root[Version], Version);
        package.version = AtKey(Version, [&] { return ParsePackageVersion(version, QString()); });
    }
    if (root.contains(Activity))
        package.activity = activity(root[Activity], Activity);
    if (root.contains(Pictures)) {
        const QJsonValue pictures = root[Pictures];
        if (!pictures.isArray())
            fail(Pictures, typeName(pictures) + QStringLiteral(", expected an array"));
        const QJsonArray array = pictures.toArray();
        package.pictures.reserve(std::size_t(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i)
            package.pictures.push_back(picture(array[i], std::size_t(i)));
    }
    return package;
}

// The object at `key` (the document itself for an empty key), every key of it known.
QJsonObject ManifestParser::object(const QJsonValue &value, const QString &key,
                                   const QStringList &known) const
{
    if (!value.isObject())
        fail(key, typeName(value) + QStringLiteral(", expected an object"));
    const QJsonObject result = value.toObject();
    for (auto it = result.begin(); it != result.end(); ++it) {
        if (!known.contains(it.key())) {
            const QString name = shownKey(it.key());
            const QString path = key.isEmpty() ? name : key + QLatin1Char('.') + name;
            fail(path, QStringLiteral("unknown key; the keys here are %1")
                           .arg(known.join(QLatin1String(", "))));
        }
    }
    return result;
}

// A string that is no text: U+0000, which would end a file's name early and cannot be an
// author's character, or a lone surrogate, which JSON's \u escapes can give but no text holds.
void ManifestParser::checkCharacters(const QString &text, const QString &key) const
{
    if (const qsizetype at = text.indexOf(QChar(0)); at >= 0) {
        fail(key, QStringLiteral("%1 holds U+0000 at character %2, which no text may hold")
                      .arg(QuotedForMessage(text))
                      .arg(at));
    }
    if (const qsizetype at = LoneSurrogateAt(text); at >= 0) {
        fail(key, QStringLiteral("%1 holds a lone surrogate U+%2 at character %3, half of a "
                                 "pair that is no character")
                      .arg(QuotedForMessage(text), HexDigits(text.at(at).unicode(), 4))
                      .arg(at));
    }
}

QString ManifestParser::text(const QJsonValue &value, const QString &key) const
{
    if (!value.isString())
        fail(key, typeName(value) + QStringLiteral(", expected a string"));
    const QString string = value.toString();
    checkCharacters(string, key);
    return string;
}

// A JSON integer of at most `bits` bits.
std::uint32_t ManifestParser::whole(const QJsonValue &value, const QString &key, int bits) const
{
    if (!value.isDouble())
        fail(key, typeName(value) + QStringLiteral(", expected an integer"));
    const double number = value.toDouble();
    if (number != std::floor(number))
        fail(key, shown(value) + QStringLiteral(" is not a whole number"));
    if (number < 0)
        fail(key, shown(value) + QStringLiteral(" is negative"));
    if (number >= std::ldexp(1.0, bits))
        fail(key, shown(value) + QStringLiteral(" does not fit in %1 bits").arg(bits));
    return std::uint32_t(number);
}

// Hexadecimal digits in a string, as `list` prints them, or a JSON integer.
std::uint32_t ManifestParser::hexadecimal(const QJsonValue &value, const QString &key, int bits,
                                          const char *example) const
{
    static const QRegularExpression digits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]+")));
    if (!value.isString()) {
        if (value.isDouble())
            return whole(value, key, bits);
        fail(key, typeName(value)
                      + QStringLiteral(", expected hexadecimal digits in a string, such as "
                                       "\"%1\", or an integer")
                            .arg(QLatin1String(example)));
    }
    const QString text = this->text(value, key);
    if (!digits.match(text).hasMatch()) {
        fail(key, QStringLiteral("%1 is not hexadecimal: give the digits without prefix, as "
                                 "list prints them, such as \"%2\", or an integer")
                      .arg(shown(value), QLatin1String(example)));
    }
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok, 16);
    if (!ok || number >> bits != 0)
        fail(key, shown(value) + QStringLiteral(" does not fit in %1 bits").arg(bits));
    return std::uint32_t(number);
}

std::uint16_t ManifestParser::activity(const QJsonValue &value, const QString &key) const
{
    const std::uint32_t word = hexadecimal(value, key, 16, "807F");
    if (const QString fault = ActivityWordFault(word); !fault.isEmpty())
        fail(key, shown(value) + QLatin1Char(' ') + fault);
    return std::uint16_t(word);
}

PictureDescription ManifestParser::picture(const QJsonValue &value, std::size_t index) const
{
    const QString path = QStringLiteral("%1[%2]").arg(Pictures).arg(index);
    const QJsonObject fields = object(value, path, PictureKeys);
    const auto key = [index](const QString &name) { return PictureKeyPath(index, name); };

    if (!fields.contains(Patch))
        fail(key(Patch), QStringLiteral("missing: every picture names its patch file"));
    PictureDescription picture;
    const QString patch = text(fields[Patch], key(Patch));
    if (patch.isEmpty())
        fail(key(Patch), QStringLiteral("an empty file name"));
    picture.patch = patchPath(patch);
    if (fields.contains(Number))
        picture.number = std::uint16_t(hexadecimal(fields[Number], key(Number), 16, "080F"));
    if (fields.contains(Activity))
        picture.activity = activity(fields[Activity], key(Activity));
    // Listed with its halves exchanged, as the program shows it.
    if (fields.contains(PitData))
        picture.pitData = ShownPitData(hexadecimal(fields[PitData], key(PitData), 32, "00010002"));
    if (fields.contains(Offset))
        picture.offset = whole(fields[Offset], key(Offset), 32);
    if (fields.contains(Size))
        picture.size = whole(fields[Size], key(Size), 32);
    return picture;
}

QString ManifestParser::patchPath(const QString &patch) const
{
    if (QDir::isAbsolutePath(patch) || FFolder == QLatin1String("."))
        return patch;
    return FFolder + QLatin1Char('/') + patch;
}

} // namespace

QString PictureKeyPath(std::size_t index, const QString &key)
{
    return QStringLiteral("%1[%2].%3").arg(Pictures).arg(index).arg(key);
}

PackageDescription ParseManifest(const QByteArray &json, const QString &fileName)
{
    return OnFile(fileName, [&] { return ManifestParser(fileName).parse(json); });
}

PackageDescription ReadManifest(const QString &fileName)
{
    const QByteArray text = OnFile(fileName, [&] {
        QFile file;
        OpenForReading(file, fileName);
        QByteArray read;
        if (!ReadToEnd(file, read, MaxManifestLength)) {
            throw Failure::wrongInput(QStringLiteral("longer than %1 MiB, more than a manifest "
                                                     "may be")
                                          .arg(MaxManifestLength >> 20));
        }
        return read;
    });
    return ParseManifest(text, fileName);
}

void FailListedPicture(const PackageDescription &package, std::size_t index, const QString &key,
                       const QString &fault)
{
    throw Failure::wrongInput(fault).within(PictureKeyPath(index, key)).inFile(package.manifest);
}
