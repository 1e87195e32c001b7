#include "platform/text/RtfReader.h"

#include "platform/core/Exceptions.h"
#include "platform/io/Streams.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace {

// Used until \ansicpg names another code page, and when \ansicpg has no number.
constexpr int DefaultCodePage = 1251;
constexpr int DefaultFontSize = 24; // half-points
// Bounds for \fs in half-points, that is 1 to 1638 points.
constexpr int MinFontSize = 2;
constexpr int MaxFontSize = 3276;
// A deeper group fails the parse instead of growing the stack without bound.
constexpr int MaxGroupDepth = 1024;
// A parameter's digits saturate here, so a long run of digits cannot overflow; one billion still
// fits in an int.
constexpr qint64 ParameterLimit = 1'000'000'000;

// Destinations whose content is not part of the shown text.
constexpr auto SkippedDestinations = std::to_array<std::string_view>({
    "annotation",   "colorschememapping",
    "comment",      "datastore",
    "docvar",       "filetbl",
    "fldinst",      "footer",
    "footerf",      "footerl",
    "footerr",      "footnote",
    "generator",    "header",
    "headerf",      "headerl",
    "headerr",      "info",
    "latentstyles", "listoverridetable",
    "listtable",    "object",
    "pict",         "pntext",
    "private",      "revtbl",
    "rsidtbl",      "stylesheet",
    "themedata",    "userprops",
    "xmlnstbl",
});

// Exact, case-sensitive match against the control word's letters.
bool isSkippedDestination(std::string_view word)
{
    return std::ranges::find(SkippedDestinations, word) != SkippedDestinations.end();
}

// ASCII only: bytes of other encodings are never letters or digits, so they end a control word.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Accepts upper and lower case; -1 for any other byte, which readHexByte rejects.
int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Compared whole by appendText to decide whether new text may join the previous run.
struct CharacterState
{
    int font = -1; // index into the font table; -1 is the document's default font
    int sizeHalfPoints = DefaultFontSize;
    // An entry given no \red, \green or \blue is stored as an invalid QColor, and charFormat then
    // leaves the foreground unset.
    int colour = 0; // index into the colour table
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const CharacterState &) const = default;
};

// Where the current group's text goes: shown text, the name of a font entry, the colour table
// (which only counts ';'), or nowhere.
enum class Destination { Text, FontTable, ColourTable, Skipped };

struct GroupState
{
    CharacterState character;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeFallbackLength = 1;
    Destination destination = Destination::Text;
};

// Text in one character format; neighbours with equal formats are merged as they are appended.
struct Run
{
    QString text;
    CharacterState format;
};

struct Paragraph
{
    QList<Run> runs;
    Qt::Alignment alignment = Qt::AlignLeft;
    CharacterState markFormat; // the format of the paragraph mark: the height of an empty line
};

// Carries the byte index where parsing stopped, which read() puts into its message.
struct ParseError
{
    qsizetype position;
    QString reason;
};

// 65001 is UTF-8; other numbers are tried under three codec names, e.g. 1251 as "windows-1251",
// then "cp1251", then "ibm-1251". An invalid decoder comes back when none is known.
QStringDecoder decoderForCodePage(int codePage)
{
    if (codePage == 65001)
        return QStringDecoder(QStringDecoder::Utf8);
    for (const char *prefix : {"windows-", "cp", "ibm-"}) {
        QStringDecoder decoder(QByteArray(prefix) + QByteArray::number(codePage));
        if (decoder.isValid())
            return decoder;
    }
    return QStringDecoder();
}

// One pass over the bytes builds the paragraphs and the font and colour tables; nothing
// touches the document until the whole input has proved well-formed.
class Parser
{
public:
    // Keeps only a reference to `rtf`, which must outlive the parser; the default decoder is set
    // up front so text before any \ansicpg decodes as code page 1251.
    explicit Parser(const QByteArray &rtf) : FRtf(rtf) { setCodePage(DefaultCodePage); }

    void parse();
    void fill(QTextDocument &document) const;

private:
    [[noreturn]] void fail(const QString &reason) const { throw ParseError{FPos, reason}; }

    void step();
    void openGroup();
    void closeGroup();
    void readControl();
    void readControlWord();
    void readHexByte();
    void controlSymbol(char symbol);
    void controlWord(std::string_view word, std::optional<int> parameter);
    bool fontTableWord(std::string_view word, std::optional<int> parameter);
    bool colourTableWord(std::string_view word, std::optional<int> parameter);
    bool formattingWord(std::string_view word, std::optional<int> parameter);
    bool specialCharacterWord(std::string_view word);
    void unicodeCharacter(int value);
    void skipBinary(int length);
    void textByte(char byte);
    void flushBytes();
    void appendText(const QString &text);
    void endParagraph();
    void commitFontName();
    void commitColour();
    void setCodePage(int codePage);
    bool skippingFallback();
    QTextCharFormat charFormat(const CharacterState &state) const;

    const QByteArray &FRtf;
    // Index of the next unread byte, and the position reported in errors.
    qsizetype FPos = 0;
    // Set when the outermost group closes; parse() then accepts only trailing whitespace and NULs.
    bool FFinished = false;
    QList<GroupState> FStack;
    GroupState FState;
    int FSkipFallback = 0;

    QStringDecoder FDecoder;
    QByteArray FPendingBytes;

    int FDefaultFont = 0;
    // Keyed by the \f number; a later entry with the same number replaces the earlier name.
    QHash<int, QString> FFonts;
    // The \f number under which the name being gathered will be stored.
    int FFontTableEntry = 0;
    QString FFontName;

    QList<QColor> FColours;
    std::array<int, 3> FColourParts = {0, 0, 0};
    // Tells an entry with no colour words (the default) from black.
    bool FColourGiven = false;

    QList<Paragraph> FParagraphs;
    // The paragraph being built: appended at \par, or at the end of parse() when it holds text.
    Paragraph FParagraph;
};

// Example: "{\rtf1 Hi}" opens a group, reads \rtf1 as an ignored word (its space consumed),
// gathers "Hi" as pending bytes, flushes them into a run at '}', and the emptied stack ends the
// loop.
void Parser::parse()
{
    if (!FRtf.startsWith("{\\rtf"))
        fail(QStringLiteral("the data does not start with {\\rtf"));
    while (FPos < FRtf.size() && !FFinished)
        step();
    if (!FFinished)
        fail(QStringLiteral("the data ends before all groups are closed"));
    for (; FPos < FRtf.size(); ++FPos) {
        const char c = FRtf.at(FPos);
        if (c != '\0' && c != '\r' && c != '\n' && c != ' ' && c != '\t')
            fail(QStringLiteral("data follows the end of the document"));
    }
    // A last paragraph without text is dropped, so input ending "\par}" adds no blank line after
    // the last \par.
    if (!FParagraph.runs.isEmpty())
        FParagraphs.append(FParagraph);
}

void Parser::step()
{
    // Raw CR, LF and NUL are never text; line breaks shown in the document come only from control
    // words, symbols or escaped bytes.
    const char c = FRtf.at(FPos++);
    switch (c) {
    case '{':
        openGroup();
        break;
    case '}':
        closeGroup();
        break;
    case '\\':
        readControl();
        break;
    case '\r':
    case '\n':
    case '\0':
        break;
    default:
        // Spaces included, every other byte is text for the current destination.
        textByte(c);
    }
}

void Parser::openGroup()
{
    // Pending text is flushed first so it takes the formatting in force before the group changes
    // it.
    flushBytes();
    FSkipFallback = 0;
    if (FStack.size() >= MaxGroupDepth)
        fail(QStringLiteral("groups are nested too deeply"));
    // The copy is what closeGroup restores; the new group starts with the same settings.
    FStack.append(FState);
}

void Parser::closeGroup()
{
    // The group's own text is flushed before its formatting is thrown away.
    flushBytes();
    FSkipFallback = 0;
    // A font entry may end at '}' without ';'; its name is stored before the destination returns
    // to the font table's parent.
    if (FState.destination == Destination::FontTable)
        commitFontName();
    FState = FStack.takeLast();
    // Closing the group opened by the first byte ends the document.
    FFinished = FStack.isEmpty();
}

void Parser::readControl()
{
    if (FPos >= FRtf.size())
        fail(QStringLiteral("a backslash ends the data"));
    const char c = FRtf.at(FPos);
    // An escaped byte joins the pending bytes without a flush, so consecutive escapes decode
    // together.
    if (c == '\'') {
        ++FPos;
        readHexByte();
        return;
    }
    // Any other control flushes first, so earlier text keeps the code page and formatting in force
    // before this control.
    flushBytes();
    if (isLetter(c)) {
        readControlWord();
    } else {
        ++FPos;
        controlSymbol(c);
    }
}

void Parser::readControlWord()
{
    const qsizetype start = FPos;
    while (FPos < FRtf.size() && isLetter(FRtf.at(FPos)))
        ++FPos;
    // Points into the input bytes, which outlive each call.
    const std::string_view word(FRtf.constData() + start, size_t(FPos - start));

    std::optional<int> parameter;
    // A '-' not followed by a digit is left in place and later read as text.
    const bool negative = FPos + 1 < FRtf.size() && FRtf.at(FPos) == '-'
                          && isDigit(FRtf.at(FPos + 1));
    if (negative)
        ++FPos;
    if (FPos < FRtf.size() && isDigit(FRtf.at(FPos))) {
        qint64 value = 0;
        for (; FPos < FRtf.size() && isDigit(FRtf.at(FPos)); ++FPos)
            value = std::min(value * 10 + (FRtf.at(FPos) - '0'), ParameterLimit);
        parameter = int(negative ? -value : value);
    }
    if (FPos < FRtf.size() && FRtf.at(FPos) == ' ')
        ++FPos; // the space that ends a control word belongs to it
    controlWord(word, parameter);
}

// Example: \'e0 gives byte 224 (14*16+0), which goes through textByte like any other byte, so it
// counts as a fallback unit and lands in the current destination.
void Parser::readHexByte()
{
    if (FPos + 2 > FRtf.size())
        fail(QStringLiteral("\\' is cut off by the end of the data"));
    const int high = hexValue(FRtf.at(FPos));
    const int low = hexValue(FRtf.at(FPos + 1));
    if (high < 0 || low < 0)
        fail(QStringLiteral("\\' is not followed by two hexadecimal digits"));
    FPos += 2;
    textByte(char(high * 16 + low));
}

// Uses up one fallback unit when any remain; callers then drop what they read.
bool Parser::skippingFallback()
{
    if (FSkipFallback == 0)
        return false;
    --FSkipFallback;
    return true;
}

void Parser::controlSymbol(char symbol)
{
    if (skippingFallback())
        return;
    switch (symbol) {
    case '{':
    case '}':
    case '\\':
        appendText(QString(QLatin1Char(symbol)));
        break;
    // The rest of the group is skipped, since its state is restored at the group's close.
    case '*':
        FState.destination = Destination::Skipped;
        break;
    case '~':
        appendText(QString(QChar(0x00A0)));
        break;
    case '_':
        appendText(QString(QChar(0x2011)));
        break;
    // A backslash before a raw line break acts as \par.
    case '\r':
    case '\n':
        endParagraph();
        break;
    default:
        break; // optional hyphen, index marks and the like show nothing
    }
}

void Parser::controlWord(std::string_view word, std::optional<int> parameter)
{
    // Handled before the fallback and skip checks, so binary data is jumped over in any
    // destination instead of being parsed as RTF.
    if (word == "bin") {
        skipBinary(parameter.value_or(0));
        return;
    }
    if (skippingFallback() || FState.destination == Destination::Skipped)
        return;
    if (isSkippedDestination(word)) {
        FState.destination = Destination::Skipped;
        return;
    }
    // The table words only switch the current group's destination; the tables themselves live in
    // the parser.
    if (word == "fonttbl") {
        FState.destination = Destination::FontTable;
        FFontName.clear();
        return;
    }
    if (word == "colortbl") {
        FState.destination = Destination::ColourTable;
        FColourParts = {0, 0, 0};
        FColourGiven = false;
        return;
    }
    // Also reached inside the font table, where the character goes into the font name.
    if (word == "u") {
        unicodeCharacter(parameter.value_or(0));
        return;
    }
    if (word == "uc") {
        FState.unicodeFallbackLength = std::max(parameter.value_or(1), 0);
        return;
    }
    switch (FState.destination) {
    case Destination::FontTable:
        fontTableWord(word, parameter);
        break;
    case Destination::ColourTable:
        colourTableWord(word, parameter);
        break;
    case Destination::Text:
        // Words known to neither list are ignored.
        if (!formattingWord(word, parameter))
            specialCharacterWord(word);
        break;
    case Destination::Skipped:
        break;
    }
}

// \fN starts a new entry, so the name gathered so far is first stored under the previous number.
bool Parser::fontTableWord(std::string_view word, std::optional<int> parameter)
{
    if (word != "f")
        return false;
    commitFontName();
    FFontTableEntry = parameter.value_or(0);
    return true;
}

// Example: \red300 is stored as 255; any one of the three words marks the entry as given.
bool Parser::colourTableWord(std::string_view word, std::optional<int> parameter)
{
    const int part = word == "red" ? 0 : word == "green" ? 1 : word == "blue" ? 2 : -1;
    if (part < 0)
        return false;
    FColourParts[size_t(part)] = std::clamp(parameter.value_or(0), 0, 255);
    FColourGiven = true;
    return true;
}

bool Parser::formattingWord(std::string_view word, std::optional<int> parameter)
{
    CharacterState &character = FState.character;
    const bool switchedOn = parameter.value_or(1) != 0;
    if (word == "plain")
        character = CharacterState();
    else if (word == "pard")
        FState.alignment = Qt::AlignLeft;
    else if (word == "ql")
        FState.alignment = Qt::AlignLeft;
    else if (word == "qc")
        FState.alignment = Qt::AlignHCenter;
    else if (word == "qr")
        FState.alignment = Qt::AlignRight;
    else if (word == "qj")
        FState.alignment = Qt::AlignJustify;
    else if (word == "f")
        character.font = parameter.value_or(0);
    else if (word == "fs")
        character.sizeHalfPoints = std::clamp(parameter.value_or(DefaultFontSize), MinFontSize,
                                              MaxFontSize);
    else if (word == "b")
        character.bold = switchedOn;
    else if (word == "i")
        character.italic = switchedOn;
    else if (word == "ul")
        character.underline = switchedOn;
    else if (word == "ulnone")
        character.underline = false;
    else if (word == "cf")
        character.colour = parameter.value_or(0);
    else if (word == "deff")
        FDefaultFont = parameter.value_or(0);
    else if (word == "ansicpg")
        setCodePage(parameter.value_or(DefaultCodePage));
    else
        return false;
    return true;
}

// \line gives U+2028, a line break inside the paragraph; \par alone ends it.
bool Parser::specialCharacterWord(std::string_view word)
{
    static constexpr std::array<std::pair<std::string_view, char16_t>, 9> Characters = {{
        {"line", 0x2028},
        {"tab", 0x0009},
        {"emdash", 0x2014},
        {"endash", 0x2013},
        {"bullet", 0x2022},
        {"lquote", 0x2018},
        {"rquote", 0x2019},
        {"ldblquote", 0x201C},
        {"rdblquote", 0x201D},
    }};
    if (word == "par") {
        endParagraph();
        return true;
    }
    const auto found = std::ranges::find(Characters, word,
                                         &std::pair<std::string_view, char16_t>::first);
    if (found == Characters.end())
        return false;
    appendText(QString(QChar(found->second)));
    return true;
}

void Parser::unicodeCharacter(int value)
{
    // \u takes a signed 16-bit number: the code units above 32767 are written negative.
    if (value < 0)
        value += 65536;
    // Surrogate halves pass one at a time; with equal formats they meet again in one run.
    if (value > 0 && value <= 0xFFFF)
        appendText(QString(QChar(char16_t(value))));
    FSkipFallback = FState.unicodeFallbackLength;
}

// A missing or negative length skips nothing; the check against the bytes left keeps FPos inside
// the data.
void Parser::skipBinary(int length)
{
    length = std::max(length, 0);
    if (length > FRtf.size() - FPos)
        fail(QStringLiteral("\\bin data runs past the end of the data"));
    FPos += length;
}

void Parser::textByte(char byte)
{
    if (skippingFallback())
        return;
    switch (FState.destination) {
    case Destination::Text:
        FPendingBytes.append(byte);
        break;
    case Destination::FontTable:
        // ';' ends a font entry: its pending bytes are decoded and the name stored.
        if (byte == ';') {
            flushBytes();
            commitFontName();
        } else {
            FPendingBytes.append(byte);
        }
        break;
    case Destination::ColourTable:
        // Only ';' matters here; the numbers come from \red, \green and \blue, and other bytes are
        // dropped.
        if (byte == ';')
            commitColour();
        break;
    case Destination::Skipped:
        break;
    }
}

void Parser::flushBytes()
{
    if (FPendingBytes.isEmpty())
        return;
    // QStringDecoder keeps an unfinished multi-byte sequence for its next call; where no decoder
    // could be made, the bytes are read as Latin-1.
    const QString text = FDecoder.isValid() ? FDecoder.decode(FPendingBytes)
                                            : QString::fromLatin1(FPendingBytes);
    FPendingBytes.clear();
    appendText(text);
}

void Parser::appendText(const QString &text)
{
    if (FState.destination == Destination::FontTable) {
        FFontName += text;
        return;
    }
    if (FState.destination != Destination::Text)
        return;
    QString shown;
    shown.reserve(text.size());
    // Example: \'0d\'0a gives two line separators; other characters below 0x20 except tab are
    // dropped.
    for (const QChar c : text) {
        // A control character would split the paragraph or show as a box; line breaks
        // that arrive as characters stay line breaks inside the paragraph.
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator)
            shown += QChar::LineSeparator;
        else if (c == u'\t' || c.unicode() >= 0x20)
            shown += c;
    }
    if (shown.isEmpty())
        return;
    // The last paragraph may end without \par; it keeps the settings of its last text.
    FParagraph.alignment = FState.alignment;
    FParagraph.markFormat = FState.character;
    // Equal formats extend the last run instead of starting a new one.
    if (!FParagraph.runs.isEmpty() && FParagraph.runs.last().format == FState.character)
        FParagraph.runs.last().text += shown;
    else
        FParagraph.runs.append(Run{shown, FState.character});
}

// A \par inside a table or skipped group is ignored. An empty paragraph is still kept, its mark
// format giving the blank line its height.
void Parser::endParagraph()
{
    if (FState.destination != Destination::Text)
        return;
    FParagraph.alignment = FState.alignment;
    FParagraph.markFormat = FState.character;
    FParagraphs.append(FParagraph);
    FParagraph = Paragraph();
}

// Called at ';', at the next \f and at the group's close; the cleared buffer makes the later calls
// store nothing, e.g. "{\f0 Arial;}" stores "Arial" under 0 once. Blank names are not stored.
void Parser::commitFontName()
{
    const QString name = FFontName.trimmed();
    FFontName.clear();
    if (!name.isEmpty())
        FFonts.insert(FFontTableEntry, name);
}

// Each ';' appends one entry, so \cfN picks the entry at index N:
// "{\colortbl;\red255\green0\blue0;}" gives an unset colour at 0 and red at 1.
void Parser::commitColour()
{
    FColours.append(FColourGiven ? QColor(FColourParts[0], FColourParts[1], FColourParts[2])
                                 : QColor());
    FColourParts = {0, 0, 0};
    FColourGiven = false;
}

// Flushes first so earlier bytes decode with the old code page; an unknown code page keeps the
// current decoder.
void Parser::setCodePage(int codePage)
{
    flushBytes();
    QStringDecoder decoder = decoderForCodePage(codePage);
    if (decoder.isValid())
        FDecoder = std::move(decoder);
}

// Font -1 resolves through \deff; a number missing from the table leaves the family unset. Sizes
// halve, so \fs21 gives 10.5 points.
QTextCharFormat Parser::charFormat(const CharacterState &state) const
{
    QTextCharFormat format;
    const auto font = FFonts.constFind(state.font < 0 ? FDefaultFont : state.font);
    if (font != FFonts.constEnd())
        format.setFontFamilies(QStringList{*font});
    format.setFontPointSize(state.sizeHalfPoints / 2.0);
    format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(state.italic);
    format.setFontUnderline(state.underline);
    // An index past the table or an entry without colour words leaves the foreground unset.
    if (state.colour >= 0 && state.colour < FColours.size() && FColours.at(state.colour).isValid())
        format.setForeground(FColours.at(state.colour));
    return format;
}

// The first paragraph reuses the block the cleared document already has and later ones insert new
// blocks, so N paragraphs give N blocks and input without text leaves one empty block.
void Parser::fill(QTextDocument &document) const
{
    document.clear();
    QTextCursor cursor(&document);
    // The whole fill is one edit block, so it is undone as a single step.
    cursor.beginEditBlock();
    bool first = true;
    for (const Paragraph &paragraph : FParagraphs) {
        QTextBlockFormat blockFormat;
        blockFormat.setAlignment(paragraph.alignment);
        const QTextCharFormat markFormat = charFormat(paragraph.markFormat);
        if (first) {
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(markFormat);
            first = false;
        } else {
            cursor.insertBlock(blockFormat, markFormat);
        }
        for (const Run &run : paragraph.runs)
            cursor.insertText(run.text, charFormat(run.format));
    }
    cursor.endEditBlock();
}

} // namespace

// The document is filled only after a full parse, so malformed input leaves it as it was; e.g. bad
// first bytes give "Malformed RTF at byte 0: the data does not start with {\rtf".
bool RtfReader::read(const QByteArray &rtf, QTextDocument &document)
{
    // Cleared first, so a success after a failure reports no stale error.
    FErrorString.clear();
    Parser parser(rtf);
    try {
        parser.parse();
    } catch (const ParseError &error) {
        FErrorString =
            QStringLiteral("Malformed RTF at byte %1: %2").arg(error.position).arg(error.reason);
        return false;
    }
    parser.fill(document);
    return true;
}

// Reads the whole stream with readAll; an unreadable stream or malformed RTF raises EReadError
// naming the stream's file.
void RtfReader::loadFromStream(QIODevice &stream, QTextDocument &document)
{
    if (!stream.isReadable())
        throw EReadError(StreamFileName(stream), QStringLiteral("not open for reading"));
    RtfReader reader;
    if (!reader.read(stream.readAll(), document))
        throw EReadError(StreamFileName(stream), reader.errorString());
}
