// StrToInt: what it accepts, what it gives, and the conversion error for everything else.

#include "platform/core/Exceptions.h"
#include "platform/core/StrToInt.h"

#include <QTest>

#include <limits>

// Each row of a *_data slot runs its matching slot once, with the columns fetched by name.
class TestStrToInt : public QObject
{
    Q_OBJECT

private slots:
    // Accepted forms are optional leading spaces, then either an optional sign with decimal
    // digits, or a hex prefix ($, x, X, 0x or 0X) with hex digits of either case and no sign.
    void accepted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << QStringLiteral("2063") << 2063;
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        QTest::newRow("leading zeros") << QStringLiteral("000123") << 123;
        QTest::newRow("plus") << QStringLiteral("+17") << 17;
        QTest::newRow("minus") << QStringLiteral("-1") << -1;
        QTest::newRow("minus zero") << QStringLiteral("-0") << 0;
        QTest::newRow("leading blanks") << QStringLiteral("   12") << 12;
        QTest::newRow("blank before sign") << QStringLiteral(" -12") << -12;
        // Hex 80F is 8 × 256 + 0 × 16 + 15 = 2063, the same value as the decimal row.
        QTest::newRow("dollar") << QStringLiteral("$80F") << 2063;
        QTest::newRow("dollar, lower-case digits, leading zero") << QStringLiteral("$080f") << 2063;
        QTest::newRow("x") << QStringLiteral("x80F") << 2063;
        QTest::newRow("X") << QStringLiteral("X80f") << 2063;
        QTest::newRow("0x") << QStringLiteral("0x80F") << 2063;
        QTest::newRow("0X") << QStringLiteral("0XfF") << 255;
        QTest::newRow("blank before hex") << QStringLiteral(" $10") << 16;
        QTest::newRow("largest") << QStringLiteral("2147483647") << std::numeric_limits<int>::max();
        // The magnitude 2147483648 is one past the largest int, so it is valid only with the minus
        // sign; the same digits without it are refused in refused_data.
        QTest::newRow("smallest") << QStringLiteral("-2147483648")
                                  << std::numeric_limits<int>::min();
        QTest::newRow("largest hex")
            << QStringLiteral("$7FFFFFFF") << std::numeric_limits<int>::max();
        QTest::newRow("many leading zeros") << QStringLiteral("0000000000000000000042") << 42;
        // 99999 exceeds 65535, so this row checks the full 32-bit range rather than a 16-bit one.
        QTest::newRow("beyond 16 bits") << QStringLiteral("99999") << 99999;
    }
    void accepted()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(StrToInt(text), value);
    }

    // Every row here must raise EConvertError: only spaces count as leading blanks, nothing may
    // follow the digits, and a sign cannot combine with a hex prefix.
    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks only") << QStringLiteral("   ");
        QTest::newRow("trailing blank") << QStringLiteral("12 ");
        QTest::newRow("trailing letter") << QStringLiteral("12a");
        QTest::newRow("dollar alone") << QStringLiteral("$");
        QTest::newRow("0x alone") << QStringLiteral("0x");
        QTest::newRow("sign alone") << QStringLiteral("-");
        QTest::newRow("two signs") << QStringLiteral("+-1");
        QTest::newRow("blank after sign") << QStringLiteral("- 1");
        QTest::newRow("sign before hex") << QStringLiteral("-$10");
        QTest::newRow("plus before hex") << QStringLiteral("+x10");
        QTest::newRow("hex digits without prefix") << QStringLiteral("80F");
        QTest::newRow("non-hex digit") << QStringLiteral("$80G");
        QTest::newRow("two prefixes") << QStringLiteral("$x1");
        // A tab is refused even though leading spaces are accepted.
        QTest::newRow("tab before") << QStringLiteral("\t1");
        QTest::newRow("non-ASCII digit") << QStringLiteral("١٢");
        QTest::newRow("full-width digit") << QStringLiteral("１");
        QTest::newRow("decimal point") << QStringLiteral("1.0");
        QTest::newRow("just past the largest") << QStringLiteral("2147483648");
        QTest::newRow("just past the smallest") << QStringLiteral("-2147483649");
        QTest::newRow("hex past the largest") << QStringLiteral("$80000000");
        // $FFFFFFFF is 4294967295; it is refused rather than wrapped round to -1.
        QTest::newRow("hex of 32 bits set") << QStringLiteral("$FFFFFFFF");
        QTest::newRow("far too large") << QStringLiteral("99999999999999999999999");
    }
    void refused()
    {
        QFETCH(QString, text);
        try {
            StrToInt(text);
            // Reached only when StrToInt returns instead of throwing, which fails the row.
            QFAIL("no conversion error");
        } catch (const EConvertError &error) {
            // The message quotes the input exactly as given, blanks included.
            QCOMPARE(error.Message(),
                     QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
    }
};

QTEST_GUILESS_MAIN(TestStrToInt)
#include "tst_strtoint.moc"
