// The picture number typed into the panel: 0 to 65535, decimal or hexadecimal, and every
// other number refused with the range named, never stored as another number. The panel's
// edit takes five characters, so texts such as "$10000" are checked here, not through it.

#include "platform/core/Exceptions.h"
#include "ui/PictureNumber.h"

#include <QTest>

class TestPictureNumber : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number"); // -1: refused for its range
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("largest") << "65535" << 65535;
        QTest::newRow("largest in hexadecimal") << "$FFFF" << 65535;
        QTest::newRow("hexadecimal with 0x") << "0x80f" << 2063;
        QTest::newRow("minus one") << "-1" << -1;
        QTest::newRow("one past the largest") << "65536" << -1;
        QTest::newRow("five digits") << "99999" << -1;
        QTest::newRow("one past in hexadecimal") << "$10000" << -1;
        QTest::newRow("smallest integer") << "-2147483648" << -1;
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        if (number >= 0) {
            QCOMPARE(int(PictureNumberFromText(text)), number);
            return;
        }
        try {
            PictureNumberFromText(text);
            QFAIL("a number outside 0 to 65535 was accepted");
        } catch (const EConvertError &) {
            QFAIL("a number was refused as no number");
        } catch (const Exception &error) {
            QCOMPARE(error.Message(),
                     QStringLiteral("Номер картинки должен быть от 0 до 65535 ($0–$FFFF)"));
        }
    }

    void textThatIsNoNumber()
    {
        QVERIFY_THROWS_EXCEPTION(EConvertError, PictureNumberFromText(QStringLiteral("12a")));
    }
};

QTEST_APPLESS_MAIN(TestPictureNumber)
#include "tst_picture_number.moc"
