/*
 * Exercises RtfReader on RTF byte arrays. read() fills a QTextDocument, or returns false with
 * errorString() set. The static loadFromStream() reads a QIODevice and throws EReadError instead.
 * Text rows compare plain text, format rows inspect the character X, and the paragraph check walks
 * the blocks. Failure cases also require the target document to keep its earlier content, so
 * nothing may reach the document until parsing has succeeded.
 */
#include "platform/core/Exceptions.h"
#include "platform/text/RtfReader.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The character format of the character at `position` in the document's plain text.
QTextCharFormat formatAt(QTextDocument &document, int position)
{
    // charFormat() reports the character just before the cursor's position, so selecting up to
    // position + 1 makes that the character at `position`; a collapsed cursor at `position` would
    // report the one before it.
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

QString firstFamily(const QTextCharFormat &format)
{
    // When no family was set, the QVariant converts to an empty list and an empty QString results,
    // which the unknown font index row expects.
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain text") << QByteArray("{\\rtf1 Hello}") << QStringLiteral("Hello");
        QTest::newRow("space ends a control word")
            << QByteArray("{\\rtf1\\b bold\\b0  next}") << QStringLiteral("bold next");
        QTest::newRow("line breaks in the file are ignored")
            << QByteArray("{\\rtf1 ab\r\ncd\nef}") << QStringLiteral("abcdef");
        QTest::newRow("paragraphs")
            << QByteArray("{\\rtf1 one\\par two\\par three}") << QStringLiteral("one\ntwo\nthree");
        QTest::newRow("empty paragraph kept")
            << QByteArray("{\\rtf1 a\\par\\par b\\par}") << QStringLiteral("a\n\nb");
        QTest::newRow("escaped braces and backslash")
            << QByteArray("{\\rtf1 \\{x\\}\\\\y}") << QStringLiteral("{x}\\y");
        QTest::newRow("cp1251 bytes")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
            << QStringLiteral("Привет");
        QTest::newRow("cp1251 is the default")
            << QByteArray("{\\rtf1 \\'e8 \\'ea\\'f0\\'e5\\'e4\\'e8\\'f2\\'fb...}")
            << QStringLiteral("и кредиты...");
        QTest::newRow("other code page")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252 \\'e9t\\'e9}") << QStringLiteral("été");
        QTest::newRow("raw high bytes decode too")
            << QByteArray("{\\rtf1 \xd2\xf3\xf2}") << QStringLiteral("Тут");
        QTest::newRow("registered sign")
            << QByteArray("{\\rtf1 Korvel\\'ae}") << QStringLiteral("Korvel®");
        QTest::newRow("unicode with fallback")
            << QByteArray("{\\rtf1 0.9 \\u945?!}") << QStringLiteral("0.9 α!");
        QTest::newRow("negative unicode")
            << QByteArray("{\\rtf1 \\u-3913?}") << QString(QChar(0xF0B7));
        QTest::newRow("uc2 skips two bytes")
            << QByteArray("{\\rtf1\\uc2 \\u945ab!}") << QStringLiteral("α!");
        QTest::newRow("fallback may be a hex byte")
            << QByteArray("{\\rtf1 \\u1058\\'d2\\u1091\\'f3}") << QStringLiteral("Ту");
        QTest::newRow("uc0 skips nothing")
            << QByteArray("{\\rtf1\\uc0 \\u945 x}") << QStringLiteral("αx");
        QTest::newRow("fallback ends at a group")
            << QByteArray("{\\rtf1\\uc3 {\\u945 a}b}") << QStringLiteral("αb");
        QTest::newRow("uc is scoped to its group")
            << QByteArray("{\\rtf1{\\uc0 x}\\u945?y}") << QStringLiteral("xαy");
        QTest::newRow("surrogate pair")
            << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("font and colour tables show nothing")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}x}")
            << QStringLiteral("x");
        QTest::newRow("info and stylesheet skipped")
            << QByteArray("{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}body}")
            << QStringLiteral("body");
        QTest::newRow("starred destination skipped")
            << QByteArray("{\\rtf1{\\*\\generator Riched20 10.0;}{\\*\\unknownthing {x}y}z}")
            << QStringLiteral("z");
        QTest::newRow("picture data skipped")
            << QByteArray("{\\rtf1 a{\\pict\\wmetafile8 0102ff}b}") << QStringLiteral("ab");
        // \bin3 is followed by its space delimiter and then three raw bytes, here }{\, which are
        // skipped without being parsed as braces or a backslash.
        QTest::newRow("binary data skipped")
            << QByteArray("{\\rtf1 a{\\*\\blob\\bin3 }{\\}b}") << QStringLiteral("ab");
        QTest::newRow("tab, line and quotes")
            << QByteArray("{\\rtf1 a\\tab b\\line c\\ldblquote d\\rdblquote}")
            << QStringLiteral("a\tb\nc\u201Cd\u201D");
        QTest::newRow("trailing line break after the end")
            << QByteArray("{\\rtf1 x}\r\n\0", 12) << QStringLiteral("x");
    }
    void text()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QTextDocument document;
        RtfReader reader;
        QVERIFY2(reader.read(rtf, document), qPrintable(reader.errorString()));
        QCOMPARE(document.toPlainText(), text);
    }

    // clang-format off
    void characterFormat_data()
    {
        // \deff0 makes Times New Roman the default font, and f2's entry lacks its closing
        // semicolon. The colour table's leading ; leaves entry 0 empty, so cf1 is green (0,128,0)
        // and cf2 red.
        const QByteArray header = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
                                  "{\\f1\\fscript\\fcharset204 Comic Sans MS;}{\\f2 Courier New}}"
                                  "{\\colortbl ;\\red0\\green128\\blue0;\\red255\\green0\\blue0;}";
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("pointSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("colour"); // invalid: the document's default colour

        // With no \fs, the expected 12 points equals \fs24, since \fs counts half points; likewise
        // \fs17 gives 8.5.
        QTest::newRow("defaults") << header + "X}" << "Times New Roman" << 12.0 << false << QColor();
        QTest::newRow("font, size, colour") << header + "\\f1\\fs24\\cf1 X}" << "Comic Sans MS" << 12.0
                                            << false << QColor(0, 128, 0);
        QTest::newRow("half points") << header + "\\fs17 X}" << "Times New Roman" << 8.5 << false << QColor();
        QTest::newRow("bold") << header + "\\b X}" << "Times New Roman" << 12.0 << true << QColor();
        QTest::newRow("bold off") << header + "\\b\\b0 X}" << "Times New Roman" << 12.0 << false << QColor();
        QTest::newRow("second colour") << header + "\\cf2 X}" << "Times New Roman" << 12.0 << false
                                       << QColor(255, 0, 0);
        QTest::newRow("cf0 is the default colour") << header + "\\cf1\\cf0 X}" << "Times New Roman" << 12.0
                                                   << false << QColor();
        QTest::newRow("font entry without a semicolon") << header + "\\f2 X}" << "Courier New" << 12.0 << false
                                                        << QColor();
        QTest::newRow("plain resets") << header + "\\f1\\fs40\\b\\cf2\\plain X}" << "Times New Roman" << 12.0
                                      << false << QColor();
        // Formatting set inside the group ends with it, so X returns to f1, green and not bold.
        QTest::newRow("group restores") << header + "\\f1\\cf1{\\f0\\b\\cf2\\fs40 a}X}" << "Comic Sans MS"
                                        << 12.0 << false << QColor(0, 128, 0);
        // \pard resets paragraph properties only, so bold and cf1 still apply to X.
        QTest::newRow("pard keeps characters") << header + "\\b\\cf1\\pard X}" << "Times New Roman" << 12.0
                                               << true << QColor(0, 128, 0);
        QTest::newRow("unknown colour index") << header + "\\cf99 X}" << "Times New Roman" << 12.0 << false
                                              << QColor();
        QTest::newRow("unknown font index") << header + "\\f7 X}" << "" << 12.0 << false << QColor();
        QTest::newRow("default font by deff") << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f0 A;}{\\f1 B;}}X}") << "B"
                                              << 12.0 << false << QColor();
        QTest::newRow("cyrillic font name") << QByteArray("{\\rtf1{\\fonttbl{\\f0 \\'c0\\'f0\\'e8\\'e0\\'eb;}}X}")
                                            << "Ариал" << 12.0 << false << QColor();
        // Sizes are kept between 1 and 1638 points, so an overflowing or negative \fs still yields
        // a usable size.
        QTest::newRow("huge size clamped") << header + "\\fs99999999999999 X}" << "Times New Roman" << 1638.0
                                           << false << QColor();
        QTest::newRow("negative size clamped") << header + "\\fs-5 X}" << "Times New Roman" << 1.0 << false
                                               << QColor();
    }
    // clang-format on
    void characterFormat()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, family);
        QFETCH(qreal, pointSize);
        QFETCH(bool, bold);
        QFETCH(QColor, colour);
        QTextDocument document;
        RtfReader reader;
        QVERIFY2(reader.read(rtf, document), qPrintable(reader.errorString()));
        const int position = int(document.toPlainText().indexOf(QLatin1Char('X')));
        QVERIFY(position >= 0);
        const QTextCharFormat format = formatAt(document, position);
        QCOMPARE(firstFamily(format), family);
        QCOMPARE(format.fontPointSize(), pointSize);
        QCOMPARE(format.fontWeight() == QFont::Bold, bold);
        // An invalid expected colour means the reader must set no foreground brush at all, not
        // merely a default one.
        QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush), colour.isValid());
        if (colour.isValid())
            QCOMPARE(format.foreground().color(), colour);
    }

    void paragraphs()
    {
        QTextDocument document;
        RtfReader reader;
        // \qc centres the first paragraph; \pard puts the second back to left alignment, and \cf0
        // back to the default colour; \qr right-aligns the third.
        QVERIFY(reader.read("{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\qc\\cf1 centred\\par"
                            "\\pard\\cf0 left\\par\\qr right}",
                            document));
        QCOMPARE(document.blockCount(), 3);
        const QTextBlock centred = document.firstBlock();
        QCOMPARE(centred.text(), QStringLiteral("centred"));
        QCOMPARE(centred.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(centred.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignLeft);
        QCOMPARE(centred.next().next().text(), QStringLiteral("right"));
        QCOMPARE(centred.next().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        QCOMPARE(formatAt(document, 0).foreground().color(), QColor(0, 128, 0));

        // A line break stays inside its paragraph.
        QVERIFY(reader.read("{\\rtf1 a\\line b\\par c}", document));
        // The same reader and document are reused, and the earlier three blocks are replaced,
        // leaving two.
        QCOMPARE(document.blockCount(), 2);
        // Block text keeps \line as U+2028, which toPlainText() in the text rows shows as \n.
        QCOMPARE(document.firstBlock().text(), QStringLiteral("a\u2028b"));
    }

    void replacesContent()
    {
        QTextDocument document;
        document.setPlainText(QStringLiteral("old\nlines"));
        RtfReader reader;
        QVERIFY(reader.read("{\\rtf1 new}", document));
        QCOMPARE(document.toPlainText(), QStringLiteral("new"));
        // One block means the old second line is removed, not left behind as an empty block.
        QCOMPARE(document.blockCount(), 1);
    }

    // Covers missing or extra braces, content after the end, cut-off escapes and a \bin count past
    // the end of the input.
    void malformed_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not rtf") << QByteArray("Hello, world");
        QTest::newRow("missing closing brace") << QByteArray("{\\rtf1 text");
        QTest::newRow("unbalanced nested group") << QByteArray("{\\rtf1 {\\b text}");
        QTest::newRow("extra closing brace") << QByteArray("{\\rtf1 text}}");
        QTest::newRow("text after the end") << QByteArray("{\\rtf1 text} more");
        QTest::newRow("backslash at the end") << QByteArray("{\\rtf1 text\\");
        QTest::newRow("control word cut off") << QByteArray("{\\rtf1 text\\fs");
        QTest::newRow("hex escape cut off") << QByteArray("{\\rtf1 text\\'e");
        QTest::newRow("hex escape not hex") << QByteArray("{\\rtf1 text\\'zz}");
        QTest::newRow("binary past the end") << QByteArray("{\\rtf1 \\bin999999999 ab}");
        // One opening brace plus 100000 more against 100001 closing ones balance exactly, so this
        // row is refused for its depth alone.
        QTest::newRow("deep nesting")
            << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + QByteArray(100001, '}');
    }
    void malformed()
    {
        QFETCH(QByteArray, rtf);
        QTextDocument document;
        document.setPlainText(QStringLiteral("kept"));
        RtfReader reader;
        QVERIFY(!reader.read(rtf, document));
        QVERIFY(!reader.errorString().isEmpty());
        QCOMPARE(document.toPlainText(), QStringLiteral("kept"));
    }

    // Odd but complete input must not bring the reader down; whatever it shows is fine.
    void oddInputDoesNotCrash_data()
    {
        // These rows are well formed, so read() must return true; what they display is not
        // checked.
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("huge parameters")
            << QByteArray("{\\rtf1\\f99999999999999999999\\cf-99999999999999"
                          "\\uc99999999999 \\u99999999999 x\\ansicpg-5 y}");
        QTest::newRow("lone surrogate") << QByteArray("{\\rtf1 \\u-10179?x}");
        QTest::newRow("control characters")
            << QByteArray("{\\rtf1 a\\u0?\\u13?\\u8233?\\'00\\'0a b}");
        QTest::newRow("long control word")
            << QByteArray("{\\rtf1 \\") + QByteArray(10000, 'x') + " y}";
        QTest::newRow("colour table without semicolons")
            << QByteArray("{\\rtf1{\\colortbl\\red9}\\cf0 x}");
        QTest::newRow("unknown code page") << QByteArray("{\\rtf1\\ansicpg99999 \\'e0}");
        // Every byte value from 1 to 255 except {, } and \, which would open, close or escape,
        // appended as raw text.
        QTest::newRow("all bytes") << [] {
            QByteArray bytes("{\\rtf1 ");
            for (int i = 1; i < 256; ++i)
                if (i != '{' && i != '}' && i != '\\')
                    bytes.append(char(i));
            return bytes + '}';
        }();
    }
    void oddInputDoesNotCrash()
    {
        QFETCH(QByteArray, rtf);
        QTextDocument document;
        RtfReader reader;
        QVERIFY2(reader.read(rtf, document), qPrintable(reader.errorString()));
    }

    // Every prefix of a real document: a cut-off file is refused, never half-shown or crashing.
    void truncatedDocument()
    {
        const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}{\\colortbl "
                               ";\\red0\\green128\\blue0;}"
                               "\\cf1\\f0\\fs24 \\'cf\\'f0\\u945?\\par{\\*\\x y}\\b end\\par}";
        // Lengths run from 0 to one byte short of the whole document, so every proper prefix is
        // tried; the length is the failure message, so the failing prefix can be identified.
        for (qsizetype length = 0; length < rtf.size(); ++length) {
            QTextDocument document;
            RtfReader reader;
            QVERIFY2(!reader.read(rtf.left(length), document), qPrintable(QString::number(length)));
        }
    }

    void loadFromStream()
    {
        QByteArray good("{\\rtf1 \\'e8 \\'ea\\'f0\\'e5\\'e4\\'e8\\'f2\\'fb...}");
        QBuffer stream(&good);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        QTextDocument document;
        RtfReader::loadFromStream(stream, document);
        QCOMPARE(document.toPlainText(), QStringLiteral("и кредиты..."));

        QByteArray bad("{\\rtf1 cut");
        QBuffer badStream(&bad);
        QVERIFY(badStream.open(QIODevice::ReadOnly));
        // On a cut-off document it throws EReadError, and the document keeps the text from the
        // previous load.
        QVERIFY_THROWS_EXCEPTION(EReadError, RtfReader::loadFromStream(badStream, document));
        QCOMPARE(document.toPlainText(), QStringLiteral("и кредиты..."));

        QBuffer closed(&good);
        // A QBuffer that was never opened is refused with EReadError as well.
        QVERIFY_THROWS_EXCEPTION(EReadError, RtfReader::loadFromStream(closed, document));
    }

    // The error tells which file it was and what is wrong with it: the reader's own reason
    // for a malformed document, the stream's state for one that cannot be read.
    void loadFromStreamTellsWhy_data()
    {
        // Rows with open false leave the file closed, so their reason comes from the device state
        // rather than from the parser.
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut off") << QByteArray("{\\rtf1 cut") << true
                                 << QStringLiteral("Malformed RTF at byte ");
        QTest::newRow("last brace missing")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 text\\par") << true
            << QStringLiteral("Malformed RTF at byte ");
        QTest::newRow("no RTF") << QByteArray("plain text") << true
                                << QStringLiteral("Malformed RTF at byte ");
        QTest::newRow("not opened")
            << QByteArray("{\\rtf1 fine}") << false << QStringLiteral("not open for reading");
    }
    void loadFromStreamTellsWhy()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(bool, open);
        QFETCH(QString, reason);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("INFO.rtf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The write must store every byte, and close() flushes it before the file is reopened
        // read-only for the load.
        QCOMPARE(file.write(rtf), rtf.size());
        file.close();
        if (open)
            QVERIFY(file.open(QIODevice::ReadOnly));

        QTextDocument document;
        document.setPlainText(QStringLiteral("before"));
        try {
            RtfReader::loadFromStream(file, document);
            QFAIL("no error raised");
        } catch (const EReadError &error) {
            // The message is the generic stream read error; the file name and the specific reason
            // travel in separate fields.
            QCOMPARE(error.Message(), QStringLiteral("Stream read error"));
            QCOMPARE(error.FileName(), file.fileName());
            QVERIFY2(error.Reason().startsWith(reason), qPrintable(error.Reason()));
            // For an opened file the reason must match exactly what read() reports for the same
            // bytes, byte offset included.
            if (open) {
                RtfReader reader;
                QTextDocument scratch;
                QVERIFY(!reader.read(rtf, scratch));
                QCOMPARE(error.Reason(), reader.errorString());
            }
        }
        QCOMPARE(document.toPlainText(), QStringLiteral("before"));
    }
};

// Unlike the GUI-less main of the other tests, QTEST_MAIN creates a GUI-capable application
// object, which the font handling in QTextDocument uses.
QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
