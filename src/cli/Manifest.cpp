#include "cli/Manifest.h"

#include "cli/Console.h"
#include "package/FieldText.h"
#include "package/PackageLayout.h"
#include "platform/io/RegularFile.h"
#include "platform/io/Streams.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>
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

[[noreturn]] void fail(const QString &key, const QString &fault)
{
    throw Failure::wrongInput(fault).within(key);
}

// The object at `key` (the document itself for an empty key), every key of it known.
QJsonObject object(const QJsonValue &value, const QString &key, const QStringList &known)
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
void checkCharacters(const QString &text, const QString &key)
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

QString text(const QJsonValue &value, const QString &key)
{
    if (!value.isString())
        fail(key, typeName(value) + QStringLiteral(", expected a string"));
    const QString string = value.toString();
    checkCharacters(string, key);
    return string;
}

// A JSON integer of at most `bits` bits.
std::uint32_t whole(const QJsonValue &value, const QString &key, int bits)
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
std::uint32_t hexadecimal(const QJsonValue &value, const QString &key, int bits,
                          const char *example)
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
    const QString text = ::text(value, key);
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

std::uint16_t activity(const QJsonValue &value, const QString &key)
{
    const std::uint32_t word = hexadecimal(value, key, 16, "807F");
    if (const QString fault = ActivityWordFault(word); !fault.isEmpty())
        fail(key, shown(value) + QLatin1Char(' ') + fault);
    return std::uint16_t(word);
}

// The package's key `name` ("author", "version" or "activity") into its description.
void takePackageValue(PackageDescription &package, const QString &name, const QJsonValue &value)
{
    if (name == Author) {
        const QString author = text(value, Author);
        package.author = AtKey(Author, [&] {
            return EncodeAuthor(author, QString(), UnassignedBytes::AsC1Controls);
        });
    } else if (name == Version) {
        if (!value.isString()) {
            fail(Version, typeName(value)
                              + QStringLiteral(", expected a string \"MAJOR.MINOR\" such as "
                                               "\"1.0\""));
        }
        const QString version = text(value, Version);
        package.version = AtKey(Version, [&] { return ParsePackageVersion(version, QString()); });
    } else {
        package.activity = activity(value, Activity);
    }
}

// Key `name` of picture `index` into its patch's name or its values.
void takePictureValue(std::size_t index, const QString &name, const QJsonValue &value,
                      QString &patch, PictureValues &values)
{
    const QString key = PictureKeyPath(index, name);
    if (name == Patch) {
        patch = text(value, key);
        if (patch.isEmpty())
            fail(key, QStringLiteral("an empty file name"));
    } else if (name == Number) {
        values.number = std::uint16_t(hexadecimal(value, key, 16, "080F"));
    } else if (name == Activity) {
        values.activity = activity(value, key);
    } else if (name == PitData) {
        // Listed with its halves exchanged, as the program shows it.
        values.pitData = ShownPitData(hexadecimal(value, key, 32, "00010002"));
    } else if (name == Offset) {
        values.offset = whole(value, key, 32);
    } else {
        values.size = whole(value, key, 32);
    }
}

// The manifest read as Qt's JSON document: every manifest, and the message of every refusal.
PackageDescription parseDocument(const QByteArray &json, const QString &fileName)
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

    PackageDescription package{fileName, {}, {}, {}, PictureList(QFileInfo(fileName).path())};
    for (const QString &name : {Author, Version, Activity}) {
        if (root.contains(name))
            takePackageValue(package, name, root[name]);
    }
    if (root.contains(Pictures)) {
        const QJsonValue pictures = root[Pictures];
        if (!pictures.isArray())
            fail(Pictures, typeName(pictures) + QStringLiteral(", expected an array"));
        const QJsonArray array = pictures.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const auto index = std::size_t(i);
            const QJsonObject fields =
                object(array[i], QStringLiteral("%1[%2]").arg(Pictures).arg(i), PictureKeys);
            if (!fields.contains(Patch)) {
                fail(PictureKeyPath(index, Patch),
                     QStringLiteral("missing: every picture names its patch file"));
            }
            QString patch;
            PictureValues values;
            for (const QString &name : PictureKeys) {
                if (fields.contains(name))
                    takePictureValue(index, name, fields[name], patch, values);
            }
            package.pictures.append(patch, values);
        }
    }
    return package;
}

// Reads a manifest as it comes, a chunk at a time, straight into the description, without a
// document of the whole text (which takes some ten times the text): the manifests that extract
// and list --json write and any other of plain JSON. At anything beyond that it gives up, and
// Qt's reader takes the whole text instead, which gives the refusal with its message, or the
// description: JSON or schema errors, a key given twice, a value the checks refuse, a number
// that is not a plain whole one of at most ten digits, an escape other than JSON's own, a
// control character or invalid UTF-8 in a string, a read error, a text past the length limit.
// The fuzz target (fuzz/fuzz_manifest.cpp) holds what it accepts to Qt's reading.
class ManifestStream
{
public:
    ManifestStream(QIODevice &device, const QString &fileName, qint64 chunk)
        : FDevice(device), FName(fileName), FChunk(std::max<qint64>(chunk, 1))
    {}

    std::optional<PackageDescription> read();

private:
    struct GiveUp
    {};
    [[noreturn]] static void giveUp() { throw GiveUp{}; }

    int peek();
    char take();
    void expect(char expected);
    void skipSpace();
    template <typename Member>
    void members(const QStringList &keys, Member member);
    void pictures(PictureList &list);
    QJsonValue scalar();
    QString string();
    void flushRaw(QString &decoded);
    QChar escaped();

    QIODevice &FDevice;
    QString FName;
    qint64 FChunk;
    QByteArray FBuffer;
    qsizetype FAt = 0;
    qint64 FLength = 0; // read so far
    QByteArray FRaw;    // the bytes of the string being read since its last escape
};

std::optional<PackageDescription> ManifestStream::read()
{
    try {
        PackageDescription package{FName, {}, {}, {}, PictureList(QFileInfo(FName).path())};
        skipSpace();
        members(PackageKeys, [&](const QString &name) {
            if (name == Pictures)
                pictures(package.pictures);
            else
                takePackageValue(package, name, scalar());
        });
        skipSpace();
        if (peek() >= 0)
            giveUp();
        return package;
    } catch (const GiveUp &) {
        return std::nullopt;
    } catch (const Failure &) { // a value the checks refuse
        return std::nullopt;
    }
}

// The next byte, or -1 at the end of the text.
int ManifestStream::peek()
{
    if (FAt == FBuffer.size()) {
        FBuffer.resize(FChunk);
        const qint64 got = FDevice.read(FBuffer.data(), FChunk);
        if (got < 0)
            giveUp();
        FBuffer.resize(got);
        FAt = 0;
        FLength += got;
        if (got == 0)
            return -1;
        if (FLength > MaxManifestLength)
            giveUp();
    }
    return quint8(FBuffer[FAt]);
}

char ManifestStream::take()
{
    if (peek() < 0)
        giveUp();
    return FBuffer[FAt++];
}

void ManifestStream::expect(char expected)
{
    if (take() != expected)
        giveUp();
}

void ManifestStream::skipSpace()
{
    for (int next = peek(); next == ' ' || next == '\n' || next == '\r' || next == '\t';
         next = peek())
        ++FAt;
}

// An object of the given keys, each at most once; `member` reads the value of each.
template <typename Member>
void ManifestStream::members(const QStringList &keys, Member member)
{
    expect('{');
    skipSpace();
    if (peek() == '}') {
        ++FAt;
        return;
    }
    unsigned seen = 0;
    for (char next = ','; next != '}'; next = take()) {
        if (next != ',')
            giveUp();
        skipSpace();
        expect('"');
        const qsizetype key = keys.indexOf(string());
        if (key < 0 || (seen & (1u << key)) != 0)
            giveUp();
        seen |= 1u << key;
        skipSpace();
        expect(':');
        skipSpace();
        member(keys[key]);
        skipSpace();
    }
}

void ManifestStream::pictures(PictureList &list)
{
    expect('[');
    skipSpace();
    if (peek() == ']') {
        ++FAt;
        return;
    }
    std::size_t index = 0;
    for (char next = ','; next != ']'; next = take(), ++index) {
        if (next != ',')
            giveUp();
        skipSpace();
        QString patch;
        PictureValues values;
        members(PictureKeys, [&](const QString &name) {
            takePictureValue(index, name, scalar(), patch, values);
        });
        if (patch.isEmpty()) // missing
            giveUp();
        list.append(patch, values);
        skipSpace();
    }
}

// A string, or a whole number of at most ten digits, with no sign, fraction or exponent.
QJsonValue ManifestStream::scalar()
{
    const int first = peek();
    if (first == '"') {
        ++FAt;
        return string();
    }
    if (first < '0' || first > '9')
        giveUp();
    qint64 number = 0;
    int digits = 0;
    for (int next = first; next >= '0' && next <= '9'; next = peek()) {
        if (++digits > 10 || (digits == 2 && number == 0))
            giveUp();
        number = number * 10 + (next - '0');
        ++FAt;
    }
    if (const int next = peek(); next == '.' || next == 'e' || next == 'E')
        giveUp();
    return double(number);
}

// The rest of a string after its opening quote.
QString ManifestStream::string()
{
    QString decoded;
    FRaw.clear();
    for (char next = take(); next != '"'; next = take()) {
        if (quint8(next) < 0x20)
            giveUp();
        if (next == '\\') {
            flushRaw(decoded);
            decoded += escaped();
        } else {
            FRaw += next;
        }
    }
    flushRaw(decoded);
    return decoded;
}

void ManifestStream::flushRaw(QString &decoded)
{
    if (!QByteArrayView(FRaw).isValidUtf8())
        giveUp();
    decoded += QString::fromUtf8(FRaw);
    FRaw.clear();
}

// The character of an escape, after its backslash.
QChar ManifestStream::escaped()
{
    switch (take()) {
    case '"':
        return u'"';
    case '\\':
        return u'\\';
    case '/':
        return u'/';
    case 'b':
        return u'\b';
    case 'f':
        return u'\f';
    case 'n':
        return u'\n';
    case 'r':
        return u'\r';
    case 't':
        return u'\t';
    case 'u':
        break;
    default:
        giveUp();
    }
    char16_t code = 0;
    for (int i = 0; i < 4; ++i) {
        const char digit = take();
        const int value = digit >= '0' && digit <= '9'   ? digit - '0'
                          : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                          : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                                                         : -1;
        if (value < 0)
            giveUp();
        code = char16_t(code * 16 + value);
    }
    return QChar(code);
}

} // namespace

QString PictureKeyPath(std::size_t index, const QString &key)
{
    return QStringLiteral("%1[%2].%3").arg(Pictures).arg(index).arg(key);
}

PackageDescription ParseManifest(const QByteArray &json, const QString &fileName)
{
    return OnFile(fileName, [&] { return parseDocument(json, fileName); });
}

std::optional<PackageDescription> StreamManifest(QIODevice &device, const QString &fileName,
                                                 qint64 chunk)
{
    return ManifestStream(device, fileName, chunk).read();
}

PackageDescription ReadManifest(const QString &fileName)
{
    return OnFile(fileName, [&] {
        QFile file;
        OpenForReading(file, fileName);
        // A FIFO or a device cannot be read again: its text is read whole first.
        if (!file.isSequential()) {
            if (std::optional<PackageDescription> package = StreamManifest(file, fileName))
                return std::move(*package);
            SeekStream(file, 0);
        }
        QByteArray text;
        if (!ReadToEnd(file, text, MaxManifestLength)) {
            throw Failure::wrongInput(QStringLiteral("longer than %1 MiB, more than a manifest "
                                                     "may be")
                                          .arg(MaxManifestLength >> 20));
        }
        if (file.isSequential()) {
            QBuffer buffer(&text);
            buffer.open(QIODevice::ReadOnly);
            if (std::optional<PackageDescription> package = StreamManifest(buffer, fileName))
                return std::move(*package);
        }
        return parseDocument(text, fileName);
    });
}

void FailListedPicture(const PackageDescription &package, std::size_t index, const QString &key,
                       const QString &fault)
{
    throw Failure::wrongInput(fault).within(PictureKeyPath(index, key)).inFile(package.manifest);
}
