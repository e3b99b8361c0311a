/*
 * Checks the Start window as built and opened: title, size and frame, the texts at design time,
 * each control's place, state and help tag, the order of creation, fonts, the editing lines,
 * pictures, where the window opens, and that the user cannot close it. control maps a design name
 * such as "Sliderh(3)" to the widget that Start holds. This lets data rows and kDesignOrder name
 * controls as text. The window is created and exposed once in initTestCase, and every test reads
 * that same shared instance. Colours are set before the window is created, so its opening paint
 * can be told apart from the design fill.
 */
#include "core/builtinpictures.h"
#include "core/globali.h"
#include "editor/controls.h"
#include "editor/listbox.h"
#include "editor/start.h"
#include "fakeservices.h"
#include "shell/menubar.h"
#include "windowframe.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QSlider>
#include <QWindow>
#include <QtTest>

using namespace controls;

namespace {

// A control of the window by its design name: "but_add", "Sliderh(3)".
QWidget *control(const QString &name)
{
    Start &w = start();
    // For "Sliderh(3)", open is 7, base is "Sliderh" and k is mid(8, 10-7-2) = "3". A name without
    // parentheses goes to the singles table.
    const qsizetype open = name.indexOf(QLatin1Char('('));
    const QString base = open < 0 ? name : name.left(open);
    const int k = open < 0 ? 0 : name.mid(open + 1, name.size() - open - 2).toInt();
    const QHash<QString, QWidget *> singles = {
        {"Rectangle1", w.Rectangle1}, {"StaticText2", w.StaticText2}, {"sthelp", w.sthelp},
        {"ListBox1", w.ListBox1},     {"StaticText1", w.StaticText1}, {"but_add", w.but_add},
        {"but_dup", w.but_dup},       {"but_del", w.but_del},         {"but_cat", w.but_cat},
    };
    if (open < 0)
        return singles.value(base);
    if (base == "Canvasl") return w.Canvasl[k];
    if (base == "Rectsel") return w.Rectsel[k];
    if (base == "iCanvas") return w.iCanvas[k];
    if (base == "st_h") return w.st_h[k];
    if (base == "ef_h") return w.ef_h[k];
    if (base == "color_t") return w.color_t[k];
    if (base == "patt") return w.patt[k];
    if (base == "Sliderh") return w.Sliderh[k];
    return nullptr;
}

QString tag(const char *english, const char *italian)
{
    // A help tag is the English text, "/\r" and the Italian text, so the tooltip shows the two
    // languages on separate lines.
    return QString::fromUtf8(english) + "/\r" + QString::fromUtf8(italian);
}

// The children of the central widget are listed in creation order, so this list must match the
// order in which Start creates its 49 controls.
const QStringList kDesignOrder = {
    "Rectangle1", "StaticText2", "sthelp", "Canvasl(0)", "Canvasl(1)", "Rectsel(0)", "color_t(0)", "ListBox1",
    "Sliderh(0)", "st_h(0)", "ef_h(0)", "StaticText1", "Sliderh(1)", "st_h(1)", "ef_h(1)", "color_t(2)",
    "Sliderh(2)", "st_h(2)", "ef_h(2)", "iCanvas(0)", "iCanvas(1)", "color_t(3)", "Sliderh(3)", "st_h(3)",
    "ef_h(3)", "color_t(4)", "Sliderh(4)", "st_h(4)", "ef_h(4)", "iCanvas(2)", "iCanvas(3)", "iCanvas(4)",
    "color_t(1)", "color_t(5)", "Sliderh(5)", "st_h(5)", "ef_h(5)", "iCanvas(5)", "patt(0)", "patt(1)",
    "patt(2)", "patt(3)", "patt(4)", "patt(5)", "Rectsel(1)", "but_add", "but_dup", "but_del", "but_cat",
};

} // namespace

class TestStart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowDesign();
    void designTexts();
    void controlDesign_data();
    void controlDesign();
    void controlsCreatedInDesignOrder();
    void helpBandTextsLieOverTheBand();
    void fonts_data();
    void fonts();
    void editingLines_data();
    void editingLines();
    void pictures();
    void openingPlacesWindowAndPaintsSwatches();
    void userCannotCloseIt();

private:
    FakeServices m_services;
};

void TestStart::initTestCase()
{
    Globali::initialise();
    // Distinct from the design fill, so the opening's painting shows.
    for (int s = 0; s < 6; ++s)
        Globali::colore[size_t(s)] = QColor(10 * s, 20 + s, 200 - s);
    start();
    QVERIFY(QTest::qWaitForWindowExposed(&start()));
}

void TestStart::windowDesign()
{
    Start &w = start();
    QCOMPARE(w.windowTitle(), QStringLiteral("Control"));
    QCOMPARE(w.centralWidget()->size(), QSize(220, 555));
    // verifyFixedFrame checks with QCOMPARE inside a helper, which returns only from the helper.
    // The check below stops the test once that helper has failed.
    verifyFixedFrame(w, Qt::Tool, false);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(w.tiro, 0);
}

void TestStart::designTexts()
{
    Start &w = start();
    // The design captions have no key hint and "Catalog" differs from the switched "Browser..".
    // This shows that no language switch has run yet.
    QCOMPARE(w.but_cat->caption(), QStringLiteral("Catalog"));
    QCOMPARE(w.but_add->caption(), QStringLiteral("Add row"));
    QCOMPARE(w.but_dup->caption(), QStringLiteral("Duplicate row"));
    QCOMPARE(w.but_del->caption(), QStringLiteral("Delete row"));
    const QStringList labels = {"Border", "Height", "Width123", "Width2", "Width3", "Offset%"};
    for (int k = 0; k < 6; ++k)
        QCOMPARE(w.st_h[k]->text(), labels.at(k));
    QVERIFY(w.sthelp->text().isEmpty());
    QCOMPARE(w.StaticText2->text(), QStringLiteral("?"));
    QCOMPARE(w.StaticText1->text(),
             QStringLiteral("Click on us flag for english\rClicca sul tricolore per l'italiano"));
    QCOMPARE(w.ListBox1->count(), 0);
    QCOMPARE(w.ListBox1->selectedIndex(), -1);
    QVERIFY(w.but_add->isDefault());
}

void TestStart::controlDesign_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("helpTag");

    // help defaults to empty, meaning the control has no help tag and therefore an empty tooltip.
    auto row = [](const QString &name, QRect place, bool enabled, bool visible, const QString &help = {}) {
        QTest::newRow(qPrintable(name)) << name << place << enabled << visible << help;
    };
    row("Rectangle1", {0, 0, 220, 24}, true, true);
    row("StaticText2", {10, 3, 14, 20}, true, true);
    row("sthelp", {30, 3, 160, 20}, true, true);
    row("but_cat", {10, 29, 200, 20}, true, true, tag("Switch to browser", "Vai al catalogo"));
    row("but_add", {10, 57, 200, 20}, true, true, tag("Add or insert a row", "Aggiunge o inserisce una fila"));
    row("but_dup", {10, 85, 200, 20}, false, true, tag("Duplicate selected row", "Duplica la fila selezionata"));
    row("but_del", {10, 113, 200, 20}, false, true, tag("Delete selected row", "Cancella la fila selezionata"));
    row("ListBox1", {10, 142, 200, 87}, true, true, tag("Select the row to edit", "Selezionare la fila da editare"));
    row("Canvasl(0)", {10, 525, 28, 28}, true, true, "click here for english language");
    row("Canvasl(1)", {182, 525, 28, 28}, true, true, "clicca qui per l'italiano");
    // Both Rectsel bars are created hidden.
    row("Rectsel(0)", {0, 525, 8, 28}, true, false);
    row("Rectsel(1)", {212, 525, 8, 28}, true, false);
    row("StaticText1", {50, 524, 120, 30}, true, true);

    const char *swatchTags[5][2] = {
        {"choose color for border", "scegli il colore per il bordo"},
        {"choose color for whole row", "scegli il colore per tutta la fila"},
        {"choose color for this tile", "scegli il colore per questa piastrella"},
        {"choose color for this tile", "scegli il colore per questa piastrella"},
        {"choose color for this tile", "scegli il colore per questa piastrella"},
    };
    const char *textureTags[5][2] = {
        {"Open a texture file for border", "Apri un file con texture per il bordo"},
        {"Open a texture file for whole row", "Apri un file con texture per tutta la fila"},
        {"Open a texture file for this tile", "Apri un file con texture per questa piastrella"},
        {"Open a texture file for this tile", "Apri un file con texture per questa piastrella"},
        {"Open a texture file for this tile", "Apri un file con texture per questa piastrella"},
    };
    const int tops[6] = {235, 283, 331, 379, 427, 475};
    const int labelTops[6] = {235, 283, 331, 379, 426, 474};
    const int sliderTops[6] = {260, 308, 356, 404, 452, 500};
    for (int k = 0; k < 6; ++k) {
        const QString i = QString::number(k);
        row("iCanvas(" + i + ")", {10, tops[k], 40, 20}, true, true);
        row("st_h(" + i + ")", {55, labelTops[k], 65, 20}, false, true);
        row("ef_h(" + i + ")", {125, tops[k], 36, 20}, false, true);
        // Only slots 0-4 have a visible swatch and texture button with a help tag. Slot 5's are
        // hidden and untagged.
        row("color_t(" + i + ")", {166, tops[k], 20, 20}, false, k < 5,
            k < 5 ? tag(swatchTags[k][0], swatchTags[k][1]) : QString());
        row("patt(" + i + ")", {190, tops[k], 20, 20}, false, k < 5,
            k < 5 ? tag(textureTags[k][0], textureTags[k][1]) : QString());
        row("Sliderh(" + i + ")", {10, sliderTops[k], 200, 16}, false, true);
    }
}

void TestStart::controlDesign()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(QString, helpTag);

    QWidget *widget = control(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), start().centralWidget());
    QCOMPARE(widget->geometry(), place);
    QCOMPARE(widget->isEnabled(), enabled);
    QCOMPARE(!widget->isHidden(), visible);
    QCOMPARE(controls::helpTag(widget), helpTag);
    QString shown = helpTag;
    // The tooltip must be the help tag with each \r turned into \n.
    shown.replace('\r', '\n');
    QCOMPARE(widget->toolTip(), shown);
}

void TestStart::controlsCreatedInDesignOrder()
{
    QList<QWidget *> expected;
    for (const QString &name : kDesignOrder)
        expected << control(name);
    QList<QWidget *> actual;
    for (QObject *child : start().centralWidget()->children()) {
        // Only widget children are kept, so any other QObject children do not shift the order.
        if (auto *widget = qobject_cast<QWidget *>(child))
            actual << widget;
    }
    QCOMPARE(actual.size(), 49);
    QCOMPARE(actual, expected);
}

void TestStart::helpBandTextsLieOverTheBand()
{
    QWidget *client = start().centralWidget();
    auto under = [client](int x, int y) {
        // childAt returns the deepest widget. The loop climbs to the direct child of the client
        // area.
        QWidget *hit = client->childAt(x, y);
        while (hit && hit->parentWidget() != client)
            hit = hit->parentWidget();
        return hit;
    };
    // The band Rectangle1 covers 0..220 across. The points fall inside StaticText2 (10..24) and
    // sthelp (30..190), so those texts must lie above the band, while at x=205 only the band is
    // hit.
    QCOMPARE(under(17, 12), static_cast<QWidget *>(start().StaticText2));
    QCOMPARE(under(110, 12), static_cast<QWidget *>(start().sthelp));
    QCOMPARE(under(205, 12), static_cast<QWidget *>(start().Rectangle1));
}

void TestStart::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");

    QTest::newRow("question mark") << "StaticText2" << 24 << true << false;
    QTest::newRow("help line") << "sthelp" << 9 << true << false;
    QTest::newRow("flag hint") << "StaticText1" << 9 << true << true;
    QTest::newRow("button") << "but_cat" << 12 << true << false;
    QTest::newRow("row list") << "ListBox1" << 12 << true << false;
    QTest::newRow("label") << "st_h(2)" << 12 << false << false;
    QTest::newRow("field") << "ef_h(5)" << 12 << true << false;
}

void TestStart::fonts()
{
    QFETCH(QString, name);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    const QFont font = control(name)->font();
    QCOMPARE(font.family(), QStringLiteral("Arial"));
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    // QFontInfo reports the font actually resolved, so the requested pixel size must also be the
    // size in use.
    QCOMPARE(QFontInfo(font).pixelSize(), pixelSize);
}

void TestStart::editingLines_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("maximum");

    QTest::newRow("border") << 0 << "1" << 2 << 0 << 2 << 20;
    QTest::newRow("height") << 1 << "200" << 4 << 10 << 200 << 1000;
    QTest::newRow("width 1") << 2 << "200" << 4 << 10 << 200 << 1000;
    QTest::newRow("width 2") << 3 << "200" << 4 << 10 << 200 << 1000;
    QTest::newRow("width 3") << 4 << "200" << 4 << 10 << 200 << 1000;
    QTest::newRow("offset") << 5 << "0" << 2 << 0 << 0 << 99;
}

void TestStart::editingLines()
{
    QFETCH(int, k);
    QFETCH(QString, field);
    QFETCH(int, limit);
    QFETCH(int, minimum);
    QFETCH(int, value);
    QFETCH(int, maximum);
    Start &w = start();

    EditField *edit = w.ef_h[k];
    QCOMPARE(edit->text(), field);
    QCOMPARE(edit->maxLength(), limit);
    QVERIFY(edit->alignment() & Qt::AlignRight);
    QVERIFY(edit->hasFrame());
    QVERIFY(!edit->isReadOnly());
    // The limit holds for typing too.
    edit->setEnabled(true);
    edit->clear();
    QTest::keyClicks(edit, "123456");
    QCOMPARE(edit->text(), QStringLiteral("123456").left(limit));
    // Restores the design text so that later tests see the field unchanged.
    edit->setText(field);
    edit->setEnabled(false);

    Slider *slider = w.Sliderh[k];
    QCOMPARE(slider->minimum(), minimum);
    QCOMPARE(slider->value(), value);
    QCOMPARE(slider->maximum(), maximum);
    QCOMPARE(slider->track()->singleStep(), 1);
    QCOMPARE(slider->track()->pageStep(), 20);
    // Tracking is off on every line's slider.
    QVERIFY(!slider->track()->hasTracking());

    QCOMPARE(w.st_h[k]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QVERIFY(!w.st_h[k]->isMultiline());
    QCOMPARE(w.color_t[k]->borderWidth(), 2);
    QCOMPARE(w.color_t[k]->borderColor(), QColor(0, 255, 255));
}

void TestStart::pictures()
{
    Start &w = start();
    Picture (*const icons[6])() = {ico1, ico2, ico3, ico4, ico5, ico6};
    for (int k = 0; k < 6; ++k) {
        QVERIFY(w.iCanvas[k]->backdrop());
        // Pointers are compared, so each control must hold the same shared picture object that the
        // picture function returns, not a copy of it.
        QCOMPARE(w.iCanvas[k]->backdrop().get(), icons[k]().get());
        QVERIFY(w.patt[k]->backdrop());
        QCOMPARE(w.patt[k]->backdrop().get(), marble6().get());
        QCOMPARE(w.iCanvas[k]->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w.patt[k]->focusPolicy(), Qt::NoFocus);
    }
    QVERIFY(w.Canvasl[0]->backdrop());
    QCOMPARE(w.Canvasl[0]->backdrop().get(), busa().get());
    QCOMPARE(w.Canvasl[1]->backdrop().get(), bita().get());
    QCOMPARE(w.Rectangle1->fillColor(), QColor(255, 255, 102));
    QCOMPARE(w.Rectangle1->borderWidth(), 0);
    QCOMPARE(w.Rectsel[1]->fillColor(), QColor(0, 230, 230));
    QCOMPARE(w.sthelp->textColor(), QColor(255, 0, 0));
    QCOMPARE(w.StaticText2->textColor(), QColor(255, 0, 0));
}

void TestStart::openingPlacesWindowAndPaintsSwatches()
{
    Start &w = start();
    // Opening puts the window's top-left at (2, 40).
    QCOMPARE(w.geometry().topLeft(), QPoint(2, 40));
    QVERIFY(w.isVisible());
    // The swatches show the colours set in initTestCase, painted at opening.
    for (int s = 0; s < 6; ++s)
        QCOMPARE(w.color_t[s]->fillColor(), Globali::colore[size_t(s)]);
}

void TestStart::userCannotCloseIt()
{
    Start *before = &start();
    // close() returns false, which means the close was refused.
    QVERIFY(!before->close());
    // The same request is made again through the native window handle, so the refusal must hold on
    // that path too.
    before->windowHandle()->close();
    // Posted deletions are flushed, so any deleteLater triggered by the close would already have
    // run before the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY(startInstance().exists());
    // The same window must still exist and still be shown.
    QCOMPARE(&start(), before);
    QVERIFY(before->isVisible());
}

QTEST_MAIN(TestStart)
#include "tst_start.moc"
