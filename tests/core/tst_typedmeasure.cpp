/*
 * Table-driven test of measures::typedMeasure, which turns what was typed into a measure field for
 * a given line (0 border, 1 height, 2 to 4 widths, 5 offset) into the text to show, the value to
 * store and whether the slider can take that value. Only the ASCII digits of the typed text are
 * kept, joined in order; the resulting number is raised to the line's lower bound, and toSlider is
 * false once the number exceeds the slider's range.
 */
#include "core/typedmeasure.h"

#include <QtTest>

// What a typed measure becomes, line by line.
class TestTypedMeasure : public QObject {
    Q_OBJECT
private slots:
    void typedMeasure_data();
    void typedMeasure();
};

void TestTypedMeasure::typedMeasure_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // False when the value lies beyond the slider's maximum, so only the field shows it.
    QTest::addColumn<bool>("toSlider");

    // Border: 1 at least when typed, 1 to 20 on the slider.
    QTest::newRow("border empty") << 0 << "" << "1" << 1 << true;
    // 0 is below the border's minimum and becomes 1.
    QTest::newRow("border 0") << 0 << "0" << "1" << 1 << true;
    QTest::newRow("border letters only") << 0 << "ab" << "1" << 1 << true;
    QTest::newRow("border 20") << 0 << "20" << "20" << 20 << true;
    QTest::newRow("border 21") << 0 << "21" << "21" << 21 << false;
    QTest::newRow("border 25") << 0 << "25" << "25" << 25 << false;
    // Leading zeros vanish because the text is rebuilt from the number.
    QTest::newRow("border leading zero") << 0 << "07" << "7" << 7 << true;

    // Heights and widths: 10 at least, 10 to 1000 on the slider.
    QTest::newRow("height digits then letters") << 1 << "12ab" << "12" << 12 << true;
    // Digits separated by letters are joined: "4x5y" gives 45.
    QTest::newRow("height letters between digits") << 1 << "4x5y" << "45" << 45 << true;
    // 5 is below the minimum of 10 and is raised to it.
    QTest::newRow("height 5") << 1 << "5" << "10" << 10 << true;
    QTest::newRow("height 9") << 1 << "9" << "10" << 10 << true;
    QTest::newRow("height empty") << 1 << "" << "10" << 10 << true;
    // Sign and decimal point are dropped, so "-1.5" reads 15.
    QTest::newRow("height sign and point dropped") << 1 << "-1.5" << "15" << 15 << true;
    QTest::newRow("height blanks dropped") << 1 << " 3 00" << "300" << 300 << true;
    QTest::newRow("height 1000") << 1 << "1000" << "1000" << 1000 << true;
    // 1001 is kept as typed but lies past the slider's 1000.
    QTest::newRow("height 1001") << 1 << "1001" << "1001" << 1001 << false;
    QTest::newRow("width 1 1500") << 2 << "1500" << "1500" << 1500 << false;
    QTest::newRow("width 1 300") << 2 << "300" << "300" << 300 << true;
    QTest::newRow("width 2 10") << 3 << "10" << "10" << 10 << true;
    QTest::newRow("width 3 9999") << 4 << "9999" << "9999" << 9999 << false;
    // Only "0" to "9" count: digits of other scripts are not.
    QTest::newRow("width 3 other digits") << 4 << QString::fromUtf8("\u0661\u0662\u0663") << "10" << 10 << true;
    QTest::newRow("width 3 full-width digit among digits")
        << 4 << QString::fromUtf8("15\uff10") << "15" << 15 << true;
    // The other-script digit is dropped and only the 4 remains.
    QTest::newRow("offset other digit among digits") << 5 << QString::fromUtf8("\u06f54") << "4" << 4 << true;

    // Offset: no lower bound, always to the slider.
    QTest::newRow("offset empty") << 5 << "" << "0" << 0 << true;
    QTest::newRow("offset 0") << 5 << "0" << "0" << 0 << true;
    QTest::newRow("offset 99") << 5 << "99" << "99" << 99 << true;
    // The '%' is dropped, leaving 5.
    QTest::newRow("offset with letter") << 5 << "5%" << "5" << 5 << true;
}

void TestTypedMeasure::typedMeasure()
{
    QFETCH(int, line);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(bool, toSlider);

    const measures::TypedMeasure result = measures::typedMeasure(line, typed);
    QCOMPARE(result.text, text);
    QCOMPARE(result.value, value);
    QCOMPARE(result.toSlider, toSlider);
}

QTEST_APPLESS_MAIN(TestTypedMeasure)
#include "tst_typedmeasure.moc"
