// How the records' fields are shown, in the window's list, zmrpack's listing and manifests:
// upper-case hexadecimal with leading zeros, the PIT data with its halves exchanged, sizes in
// decimal.

#include "package/FieldText.h"

#include <QTest>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// Selects which formatter fieldText calls, so one data table covers all four record fields.
enum class Field { PictureNumber, PitData, Activity, Size };

// Dispatches to the field's formatter; picture number and activity take 16 bits, so their values
// are cut to std::uint16_t first.
QString fieldText(Field field, std::uint32_t value)
{
    switch (field) {
    case Field::PictureNumber:
        return PictureNumberText(std::uint16_t(value));
    case Field::PitData:
        return PitDataText(value);
    case Field::Activity:
        return ActivityText(std::uint16_t(value));
    case Field::Size:
        return SizeText(value);
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

} // namespace

// Registers Field with Qt's meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(Field)

class TestFieldText : public QObject
{
    Q_OBJECT

private slots:
    void fieldTexts_data();
    void fieldTexts();
    void hexDigits_data();
    void hexDigits();
    void shownPitDataIsItsOwnInverse_data();
    void shownPitDataIsItsOwnInverse();
};

// clang-format off
void TestFieldText::fieldTexts_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<std::uint32_t>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("picture number zero") << Field::PictureNumber << 0u << "0000";
    QTest::newRow("picture number largest") << Field::PictureNumber << 65535u << "FFFF";
    // 2063 is 0x80F: three digits, padded with one leading zero to four.
    QTest::newRow("picture number 2063") << Field::PictureNumber << 2063u << "080F";
    QTest::newRow("picture number of one digit") << Field::PictureNumber << 10u << "000A";

    QTest::newRow("PIT data, low half set") << Field::PitData << 0x0000FFFFu << "FFFF0000";
    // The low half 0x5678 is printed first, then the high half 0x1234.
    QTest::newRow("PIT data, halves exchanged") << Field::PitData << 0x12345678u << "56781234";
    QTest::newRow("PIT data zero") << Field::PitData << 0u << "00000000";
    QTest::newRow("PIT data, low half shown first") << Field::PitData << 0x0E0FB0BAu << "B0BA0E0F";
    QTest::newRow("PIT data all ones") << Field::PitData << 0xFFFFFFFFu << "FFFFFFFF";

    // Activity shares the four-digit form of picture numbers.
    QTest::newRow("activity of an imported picture") << Field::Activity << 0x807Fu << "807F";
    QTest::newRow("activity of a new package") << Field::Activity << 0u << "0000";
    QTest::newRow("activity all on") << Field::Activity << 0x80FFu << "80FF";
    QTest::newRow("activity, one profile") << Field::Activity << 0x0001u << "0001";

    QTest::newRow("size zero") << Field::Size << 0u << "0";
    QTest::newRow("size 273") << Field::Size << 273u << "273";
    // 3000000000 exceeds 2147483647, so the size must be printed as unsigned.
    QTest::newRow("size above the signed range") << Field::Size << 3000000000u << "3000000000";
    QTest::newRow("size largest") << Field::Size << 0xFFFFFFFFu << "4294967295";
}
// clang-format on

void TestFieldText::fieldTexts()
{
    QFETCH(Field, field);
    QFETCH(std::uint32_t, value);
    QFETCH(QString, text);
    QCOMPARE(fieldText(field, value), text);
}

// clang-format off
void TestFieldText::hexDigits_data()
{
    QTest::addColumn<std::uint32_t>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");    // HexDigits: at least `digits`, never cut
    QTest::addColumn<QString>("lowest"); // PutHexDigits: exactly the lowest `digits`

    QTest::newRow("zero, padded") << 0u << 4 << "0000" << "0000";
    QTest::newRow("letters in upper case") << 0xabcdefu << 6 << "ABCDEF" << "ABCDEF";
    QTest::newRow("leading zeros") << 0x2Au << 8 << "0000002A" << "0000002A";
    // 0x12345 has five digits: HexDigits keeps all five, PutHexDigits writes only the lowest four,
    // 2345.
    QTest::newRow("more digits than asked") << 0x12345u << 4 << "12345" << "2345";
    QTest::newRow("one digit of a byte") << 0x1Fu << 1 << "1F" << "F";
    QTest::newRow("all ones") << 0xFFFFFFFFu << 8 << "FFFFFFFF" << "FFFFFFFF";
    // With zero digits HexDigits still prints the value, while PutHexDigits writes nothing.
    QTest::newRow("no digits") << 7u << 0 << "7" << "";
}
// clang-format on

void TestFieldText::hexDigits()
{
    QFETCH(std::uint32_t, value);
    QFETCH(int, digits);
    QFETCH(QString, text);
    QFETCH(QString, lowest);

    QCOMPARE(HexDigits(value, digits), text);

    // Written by hand into a line: exactly `digits` characters, nothing past them touched.
    std::array<char, 12> line;
    // The dots are sentinels: any character written outside the asked range shows as a changed
    // dot.
    line.fill('.');
    // Writing starts one past the front so a write before the range is caught; with at most eight
    // digits, end stays at index 9 or less, inside the twelve characters.
    char *end = PutHexDigits(line.data() + 1, value, digits);
    // Compared as a distance: QCOMPARE would read two char pointers as C strings.
    QCOMPARE(end - line.data(), std::ptrdiff_t(1 + digits));
    QCOMPARE(QString::fromLatin1(line.data() + 1, digits), lowest);
    QCOMPARE(line.front(), '.');
    QCOMPARE(*end, '.');
}

void TestFieldText::shownPitDataIsItsOwnInverse_data()
{
    QTest::addColumn<std::uint32_t>("pitData");
    QTest::addColumn<std::uint32_t>("shown");
    QTest::newRow("example") << 0x12345678u << 0x56781234u;
    QTest::newRow("low half") << 0x0000FFFFu << 0xFFFF0000u;
    QTest::newRow("high half") << 0xFFFF0000u << 0x0000FFFFu;
    // Equal halves are unchanged by the exchange.
    QTest::newRow("equal halves") << 0xB0BAB0BAu << 0xB0BAB0BAu;
}

// What the list shows is read back through the same exchange.
void TestFieldText::shownPitDataIsItsOwnInverse()
{
    QFETCH(std::uint32_t, pitData);
    QFETCH(std::uint32_t, shown);
    // Checked both ways: for 0x12345678 the exchange gives 0x56781234, and applied again gives
    // 0x12345678.
    QCOMPARE(ShownPitData(pitData), shown);
    QCOMPARE(ShownPitData(shown), pitData);
    // The PIT data text is the exchanged value written in PitDataDigits hex digits, tying this
    // test to the fieldTexts rows.
    QCOMPARE(PitDataText(pitData), HexDigits(shown, PitDataDigits));
}

// No QApplication is created; the formatters are called without one.
QTEST_APPLESS_MAIN(TestFieldText)
#include "tst_field_text.moc"
