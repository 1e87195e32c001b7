// SpinEdit: what typing may put in it, and the number a text stands for once the spin box is
// left, bounded to its range (here 0 to 255, as the version spin boxes).

#include "platform/widgets/SpinEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

class TestSpinEdit : public QObject
{
    Q_OBJECT

private slots:
    void typedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << "42" << true << 42;
        QTest::newRow("above the range") << "300" << true << 255;
        QTest::newRow("below the range") << "-7" << true << 0;
        QTest::newRow("plus sign") << "+12" << true << 12;
        QTest::newRow("sign alone") << "-" << true << 0;
        QTest::newRow("empty") << "" << true << 0;
        QTest::newRow("beyond 64 bits") << "99999999999999999999999" << true << 255;
        QTest::newRow("below 64 bits") << "-99999999999999999999999" << true << 0;
        QTest::newRow("letters") << "4a" << false << 0;
        QTest::newRow("sign after digits") << "4-" << false << 0;
        QTest::newRow("two signs") << "+-4" << false << 0;
        QTest::newRow("space") << " 4" << false << 0;
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("٤٢") << false << 0;
    }

    void typedText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(int, value);

        SpinEdit spin;
        spin.setRange(0, 255);
        spin.setValue(7);
        auto *edit = spin.findChild<QLineEdit *>();
        QVERIFY(edit);
        edit->selectAll();
        edit->insert(typed);
        // A text the spin box does not take leaves the old one.
        QCOMPARE(edit->text(), taken ? typed : QStringLiteral("7"));
        if (!taken)
            return;
        spin.interpretText();
        QCOMPARE(spin.value(), value);
    }
};

QTEST_MAIN(TestSpinEdit)
#include "tst_spin_edit.moc"
