/*
 * Tests the editor's custom controls one widget at a time, each test building its own instance so
 * no state carries between tests. Data-driven tests add rows in a _data function and the body
 * QFETCHes them. A QSignalSpy is attached only after setup, so it counts just the step under test.
 * Tests that send real mouse or key input show the widget and wait until it is exposed first. The
 * checks cover the split between what a control stores and what it shows, for captions, help tags,
 * slider values, the field length limit and list selection.
 */
#include "editor/controls.h"
#include "editor/listbox.h"

#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

using namespace controls;

class TestControls : public QObject {
    Q_OBJECT
private slots:
    void captionKeptShownWithCommandKey_data();
    void captionKeptShownWithCommandKey();
    void textsBreakAtCarriageReturns();
    void helpTagKeptShownOnTwoLines();
    void sliderProgramValues_data();
    void sliderProgramValues();
    void sliderReportsOnlyWhenLetGo();
    void sliderReportsKeyboardSteps();
    void fieldLimitHoldsTypingOnly();
    void listSelection_data();
    void listSelection();
    void listUserSelection();
    void listDragDoesNotReorder();
    void opaqueBackdropShownAsItIs_data();
    void opaqueBackdropShownAsItIs();
};

void TestControls::captionKeptShownWithCommandKey_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");

    // The sign character stands for the command key in captions. The button must replace it in its
    // shown text with PushButton::commandKeyName(), while caption() still returns it unchanged.
    const QString sign(QChar(0xF8FF));
    const QString command = PushButton::commandKeyName();
    QTest::newRow("plain") << "Catalog" << "Catalog";
    QTest::newRow("key hint") << "Add row  " + sign + "+" << "Add row  " + command + "+";
    QTest::newRow("minus key") << "Elimina fila  " + sign + "-" << "Elimina fila  " + command + "-";
    // A single ampersand comes back doubled in text(), so the button draws it literally instead of
    // taking it as a mnemonic marker. caption() still holds the single one.
    QTest::newRow("ampersand is no mnemonic") << "Cut & paste" << "Cut && paste";
}

void TestControls::captionKeptShownWithCommandKey()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    PushButton button;
    button.setCaption(caption);
    // caption() round-trips the input exactly; text() is the form the button draws. The two differ
    // in every row except "plain".
    QCOMPARE(button.caption(), caption);
    QCOMPARE(button.text(), shown);
    // Checked on every row, plain ones included: no raw sign may reach the drawn text.
    QVERIFY(!button.text().contains(QChar(0xF8FF)));
}

void TestControls::textsBreakAtCarriageReturns()
{
    StaticText text;
    text.setFixedSize(200, 40);
    text.setMultiline(true);
    // \r is the line break in these texts. text() must keep it as given, while shownLines() splits
    // at it into two lines.
    text.setText(QStringLiteral("Push <Add row>\rfor creating a new row of texture"));
    QCOMPARE(text.text(), QStringLiteral("Push <Add row>\rfor creating a new row of texture"));
    QCOMPARE(text.shownLines(),
             QStringList({QStringLiteral("Push <Add row>"), QStringLiteral("for creating a new row of texture")}));

    // Two lines take more height than one.
    StaticText single;
    // This has no fixed size, so the comparison uses only the height each sizeHint derives from
    // the lines.
    single.setMultiline(true);
    single.setText(QStringLiteral("Push <Add row>"));
    QVERIFY(text.sizeHint().height() > single.sizeHint().height());
}

void TestControls::helpTagKeptShownOnTwoLines()
{
    QWidget widget;
    const QString tag = QStringLiteral("Delete selected row/\rCancella la fila selezionata");
    // The stored tag keeps its \r. The tooltip gets the same text with \n, which is what lets it
    // show on two lines.
    setHelpTag(&widget, tag);
    QCOMPARE(helpTag(&widget), tag);
    QCOMPARE(widget.toolTip(), QStringLiteral("Delete selected row/\nCancella la fila selezionata"));
}

// The program sets a slider; it reports every change once and holds the value
// it was given even beyond the range, its thumb at the nearer end.
void TestControls::sliderProgramValues_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("thumb");
    QTest::addColumn<QList<int>>("reported");

    QTest::newRow("within range") << 200 << 300 << 300 << QList<int>{300};
    // Setting the value the slider already holds must emit nothing.
    QTest::newRow("same value") << 200 << 200 << 200 << QList<int>{};
    // With range 10..1000, setting 1500 makes value() return 1500 and one signal carry 1500, while
    // the track's thumb stops at 1000.
    QTest::newRow("above range") << 200 << 1500 << 1000 << QList<int>{1500};
    // The thumb is already at 1000 and does not move, yet the stored value changes from 1000 to
    // 1500, so one signal is still expected.
    QTest::newRow("above range from the end") << 1000 << 1500 << 1000 << QList<int>{1500};
    // 3 is below the minimum of 10, so the thumb sits at 10 while value() returns 3.
    QTest::newRow("below range") << 200 << 3 << 10 << QList<int>{3};
    // The track already shows 1000 because the value 1500 was clamped, but the stored value
    // changes from 1500 to 1000, so this counts as a change.
    QTest::newRow("back into range") << 1500 << 1000 << 1000 << QList<int>{1000};
}

void TestControls::sliderProgramValues()
{
    QFETCH(int, initial);
    QFETCH(int, set);
    QFETCH(int, thumb);
    QFETCH(QList<int>, reported);

    Slider slider;
    slider.setRange(10, 1000);
    slider.setValue(initial);
    // Attached after the initial setValue, so only the change from initial to set is recorded.
    QSignalSpy spy(&slider, &Slider::valueChanged);
    slider.setValue(set);
    QCOMPARE(slider.value(), set);
    // track() exposes the inner QSlider. Its value is the stored value clamped to the range, which
    // is what the thumb column gives.
    QCOMPARE(slider.track()->value(), thumb);
    QList<int> seen;
    for (const QList<QVariant> &args : spy)
        seen << args.at(0).toInt();
    QCOMPARE(seen, reported);

    // A new range moves the thumb but neither the value nor the listeners.
    slider.setRange(0, 20);
    QCOMPARE(slider.value(), set);
    QCOMPARE(spy.size(), reported.size());
}

void TestControls::sliderReportsOnlyWhenLetGo()
{
    Slider slider;
    slider.setRange(10, 1000);
    slider.setValue(200);
    QSignalSpy spy(&slider, &Slider::valueChanged);
    QSlider *track = slider.track();
    // While the thumb is held down, position changes must neither alter value() nor emit. Only
    // releasing it reports the last position, 400, once.
    track->setSliderDown(true);
    track->setSliderPosition(300);
    track->setSliderPosition(400);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(slider.value(), 200);
    track->setSliderDown(false);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 400);
    QCOMPARE(slider.value(), 400);
}

void TestControls::sliderReportsKeyboardSteps()
{
    Slider slider;
    slider.setRange(10, 1000);
    // The single step is 1 and the page step is 20, which the key expectations below depend on.
    slider.setSteps(1, 20);
    slider.setValue(200);
    QSignalSpy spy(&slider, &Slider::valueChanged);
    // Right adds the single step: 200 becomes 201. PageUp then adds the page step: 201 becomes
    // 221. Each key press reports once.
    QTest::keyClick(slider.track(), Qt::Key_Right);
    QCOMPARE(slider.value(), 201);
    QTest::keyClick(slider.track(), Qt::Key_PageUp);
    QCOMPARE(slider.value(), 221);
    QCOMPARE(spy.size(), 2);

    // From a value beyond the range the user's move starts at the thumb.
    slider.setValue(1500);
    // The value is 1500 but the thumb sits at 1000. Left steps from the thumb, giving 999 rather
    // than 1499.
    QTest::keyClick(slider.track(), Qt::Key_Left);
    QCOMPARE(slider.value(), 999);
}

// A script of list operations on the lines "a", "b", "c", "d": "select:i",
// "remove:i", "insert:i", "clear". After it, the lines, the selected index
// and how many change notifications the script raised.
void TestControls::fieldLimitHoldsTypingOnly()
{
    // maxLength limits only keystrokes. Text set by the program may be longer than the limit and
    // must stay whole.
    EditField field;
    field.setMaxLength(4);
    QCOMPARE(field.maxLength(), 4);
    // What the program shows is never cut: leaving the field must not store
    // a shortened measure.
    field.setText(QStringLiteral("12345"));
    QCOMPARE(field.text(), QStringLiteral("12345"));

    field.clear();
    // The field is shown and exposed so that key clicks reach a visible widget.
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    // Typing 987654 stops after 9876. Backspace leaves 987, and only the first of "12" fits,
    // giving 9871.
    QTest::keyClicks(&field, QStringLiteral("987654"));
    QCOMPARE(field.text(), QStringLiteral("9876"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, QStringLiteral("12"));
    QCOMPARE(field.text(), QStringLiteral("9871"));
}

void TestControls::listSelection_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("changes");

    // Every script starts from these four lines with nothing selected. The count is the number of
    // ListBox::change signals.
    const QStringList all = {"a", "b", "c", "d"};
    QTest::newRow("select") << QStringList{"select:2"} << all << 2 << 1;
    QTest::newRow("select again") << QStringList{"select:2", "select:2"} << all << 2 << 1;
    QTest::newRow("select another") << QStringList{"select:2", "select:0"} << all << 0 << 2;
    QTest::newRow("clear selection") << QStringList{"select:1", "select:-1"} << all << -1 << 2;
    // Clearing a selection that is already empty raises no notification.
    QTest::newRow("clear nothing") << QStringList{"select:-1"} << all << -1 << 0;
    // Index 4 is one past the last of four lines. It clears the selection, and that clearing
    // counts as a change.
    QTest::newRow("index past the end") << QStringList{"select:1", "select:4"} << all << -1 << 2;
    // Removing the selected line leaves nothing selected: one notification for the select, one for
    // losing the selection.
    QTest::newRow("remove the selected line")
        << QStringList{"select:1", "remove:1"} << QStringList{"a", "c", "d"} << -1 << 2;
    QTest::newRow("remove the selected last line")
        << QStringList{"select:3", "remove:3"} << QStringList{"a", "b", "c"} << -1 << 2;
    // The selection moves from index 2 to 1 without a notification, because the same line stays
    // selected.
    QTest::newRow("remove a line above the selection")
        << QStringList{"select:2", "remove:0"} << QStringList{"b", "c", "d"} << 1 << 1;
    QTest::newRow("remove a line below the selection")
        << QStringList{"select:1", "remove:3"} << QStringList{"a", "b", "c"} << 1 << 1;
    // Qt would select the neighbour of a removed current line.
    QTest::newRow("remove the current but unselected line")
        << QStringList{"select:1", "select:-1", "remove:1"} << QStringList{"a", "c", "d"} << -1 << 2;
    // Inserting at 2 leaves selection 1 where it is. Inserting at 0 shifts it to 2. Neither raises
    // a notification.
    QTest::newRow("insert after the selection")
        << QStringList{"select:1", "insert:2"} << QStringList{"a", "b", "new", "c", "d"} << 1 << 1;
    QTest::newRow("insert above the selection")
        << QStringList{"select:1", "insert:0"} << QStringList{"new", "a", "b", "c", "d"} << 2 << 1;
    // An index past the end appends the new line.
    QTest::newRow("insert past the end") << QStringList{"insert:9"} << QStringList{"a", "b", "c", "d", "new"} << -1 << 0;
    // Clearing notifies once when it drops a selection, and not at all when there was none.
    QTest::newRow("remove all with a selection") << QStringList{"select:0", "clear"} << QStringList{} << -1 << 2;
    QTest::newRow("remove all without one") << QStringList{"clear"} << QStringList{} << -1 << 0;
}

void TestControls::listSelection()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, lines);
    QFETCH(int, selected);
    QFETCH(int, changes);

    ListBox list;
    // Every script operation below is called through this RowList reference rather than on the
    // ListBox directly.
    RowList &rows = list;
    for (const char *line : {"a", "b", "c", "d"})
        rows.addLine(QString::fromLatin1(line));
    QSignalSpy spy(&list, &ListBox::change);
    for (const QString &step : script) {
        // section splits "op:index". For "clear" there is no second part, so toInt gives 0, which
        // that branch ignores.
        const QString op = step.section(':', 0, 0);
        const int index = step.section(':', 1, 1).toInt();
        if (op == "select")
            rows.setSelectedIndex(index);
        else if (op == "remove")
            rows.removeLine(index);
        else if (op == "insert")
            rows.insertLine(index, QStringLiteral("new"));
        else if (op == "clear")
            rows.removeAll();
    }
    QStringList actual;
    for (int i = 0; i < rows.count(); ++i)
        actual << rows.lineText(i);
    QCOMPARE(actual, lines);
    QCOMPARE(rows.selectedIndex(), selected);
    // The view's own selectedItems must agree with selectedIndex: one item when a line is
    // selected, none otherwise.
    QCOMPARE(list.selectedItems().size(), selected < 0 ? 0 : 1);
    QCOMPARE(spy.size(), changes);
}

void TestControls::listUserSelection()
{
    ListBox list;
    list.resize(200, 87);
    for (int i = 0; i < 3; ++i)
        list.addLine(QStringLiteral("%1 pixels/mm.").arg(200 + i));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy spy(&list, &ListBox::change);

    // A plain click on the third line selects it and notifies once.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(2)).center());
    QCOMPARE(list.selectedIndex(), 2);
    QCOMPARE(spy.size(), 1);
    // A Control-click on the selected line deselects it, which returns -1 and raises a second
    // notification.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list.visualItemRect(list.item(2)).center());
    QCOMPARE(list.selectedIndex(), -1);
    QCOMPARE(spy.size(), 2);

    list.setLineText(1, QStringLiteral("350 pixels/mm."));
    QCOMPARE(list.lineText(1), QStringLiteral("350 pixels/mm."));
    // An index with no line returns an empty string rather than failing.
    QCOMPARE(list.lineText(7), QString());
}

void TestControls::listDragDoesNotReorder()
{
    ListBox list;
    list.resize(200, 87);
    for (const char *line : {"a", "b", "c"})
        list.addLine(QString::fromLatin1(line));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QPoint from = list.visualItemRect(list.item(0)).center();
    const QPoint to = list.visualItemRect(list.item(2)).center();
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step) {
        // Each move event is built by hand so that buttons() reports the held left button, the way
        // a real drag does. It moves a tenth of the way per step.
        QMouseEvent move(QEvent::MouseMove, from + (to - from) * step / 10, list.viewport()->mapToGlobal(from + (to - from) * step / 10),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &move);
    }
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, to);
    // However the drag is handled, the line order must still be a, b, c.
    QCOMPARE(list.lineText(0), QStringLiteral("a"));
    QCOMPARE(list.lineText(1), QStringLiteral("b"));
    QCOMPARE(list.lineText(2), QStringLiteral("c"));
    // The horizontal scroll bar is never shown.
    QCOMPARE(list.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// The texture window's canvas copies its picture rather than blending it:
// the pixels shown must still be the picture's, and where the window is
// larger than the picture, the window's background.
void TestControls::opaqueBackdropShownAsItIs_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("premultiplied") << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("opaque") << QImage::Format_RGB32;
    QTest::newRow("palette") << QImage::Format_Indexed8;
}

void TestControls::opaqueBackdropShownAsItIs()
{
    QFETCH(QImage::Format, format);
    // qRgb gives full alpha, and colours stay in range: at x=29, y=19 the pixel is (232, 228,
    // 200).
    QImage source(30, 20, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(8 * x, 12 * y, 200));
    // The same opaque picture reaches the canvas in each tested format.
    const auto picture = std::make_shared<QImage>(source.convertToFormat(format));

    Canvas canvas;
    canvas.setOpaqueBackdrop(true);
    canvas.setBackdrop(picture);
    // The canvas is 40x26, larger than the 30x20 picture, so columns 30-39 and rows 20-25 must
    // show the window background.
    canvas.resize(40, 26);
    // The grab is converted to RGB32 so that pixel() compares plain opaque colours.
    const QImage shown = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = canvas.palette().window().color().rgb();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // The expected colour comes from the converted picture, not the source, so any change
            // the format conversion made is expected as well.
            const QRgb expected = picture->rect().contains(x, y) ? picture->pixel(x, y) : background;
            // The failure message gives the x,y of the first pixel that differs.
            QVERIFY2(shown.pixel(x, y) == expected, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
