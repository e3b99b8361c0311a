/*
 * Drives the main window's editing controls through the shared editing fixture and checks the
 * document globals they change. Before each test, init reloads three fixture rows, fills the
 * six-entry colour table with values of its own and selects row 1. PickerServices answers the
 * colour picker from a queue the test fills, and it records the colour each picker opened with.
 * Each colour click is checked against copies of the rows, pictures, picture references and colour
 * table taken beforehand, so every field the click should not touch is compared too. Opening the
 * texture chooser, switching language and hovering the flags are checked not to count as edits.
 */
#include "editingfixture.h"

#include "editor/finmappe.h"
#include "shell/languageswitch.h"

using namespace editing;

namespace {

// The scripted desktop, also recording the colour each picker starts from.
class PickerServices : public FakeServices {
public:
    // Records the starting colour before passing the call on, so a test can check which colour the
    // picker opened with while the base class still supplies the scripted answer.
    std::optional<QColor> chooseColor(const QString &prompt, const QColor &initial) override
    {
        starts << initial;
        return FakeServices::chooseColor(prompt, initial);
    }
    // Cleared in init, so each test sees only its own pickers.
    QList<QColor> starts;
};

// Differs from the fixture row colours and from the colour-table values set in init, so a painted
// field can be told from an untouched one.
const QColor kChosen(12, 200, 77);

} // namespace

// The colour swatches, the texture boxes and the language flags.
class TestSwatches : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void colourChoice_data();
    void colourChoice();
    void cancelledChoice();
    void clearedSlotStaysClearedWhenStored();
    void textureBox_data();
    void textureBox();
    void flags_data();
    void flags();
    void hoverMarkers();

private:
    PickerServices m_services;
    std::unique_ptr<App> m_app;
};

void TestSwatches::initTestCase()
{
    m_app = startProgram();
    QVERIFY(QTest::qWaitForWindowExposed(&start()));
}

// Three fixture rows (every slot but a few holds a built-in picture), row 1
// selected, so the swatches show row 1's colours; the colour table holds
// colours of its own.
void TestSwatches::init()
{
    resetDocument(m_services);
    loadRows(3);
    // Entry s becomes (s, 2s, 3s), so entry 4 is (4, 8, 12), apart from every fixture row colour.
    for (size_t s = 0; s < 6; ++s)
        Globali::colore[s] = QColor(int(s), 2 * int(s), 3 * int(s));
    start().ListBox1->setSelectedIndex(1);
    m_services.starts.clear();
    m_services.colorPrompts.clear();
    m_services.colors.clear();
}

void TestSwatches::colourChoice_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("current");
    // Every "row:slot" that takes the colour and loses its picture, and the
    // colour-table entries that take the colour.
    QTest::addColumn<QStringList>("painted");
    QTest::addColumn<QList<int>>("table");

    // Painting row 0's border leaves row 2's alone, while painting row 2's border paints row 0's
    // as well.
    QTest::newRow("border of row 2 is row 0's too") << 0 << 2 << QStringList{"2:0", "0:0"} << QList<int>{0};
    QTest::newRow("border of row 0") << 0 << 0 << QStringList{"0:0"} << QList<int>{0};
    // Swatch 1 stands for the whole row: it paints slots 1 to 4 of that row and colour-table
    // entries 1 to 4, but not the border.
    QTest::newRow("whole row gives the tiles") << 1 << 1 << QStringList{"1:1", "1:2", "1:3", "1:4"}
                                               << QList<int>{1, 2, 3, 4};
    QTest::newRow("tile 1") << 2 << 1 << QStringList{"1:2"} << QList<int>{2};
    QTest::newRow("tile 2 of row 0") << 3 << 0 << QStringList{"0:3"} << QList<int>{3};
    QTest::newRow("tile 3") << 4 << 2 << QStringList{"2:4"} << QList<int>{4};
}

void TestSwatches::colourChoice()
{
    QFETCH(int, k);
    QFETCH(int, current);
    QFETCH(QStringList, painted);
    QFETCH(QList<int>, table);
    Start &w = start();
    w.ListBox1->setSelectedIndex(current);
    // Read before the click, while the swatch still shows the selected row's own colour, which is
    // the colour the picker must open with.
    const QColor shown = w.color_t[k]->fillColor();
    const QByteArray before = documentNow();
    // Copies of the globals before the click, the reference for every field the click must leave
    // alone.
    const auto rows = Globali::dati;
    const auto pictures = Globali::mappa;
    const auto references = Globali::fmappa;
    const auto colours = Globali::colore;
    const Picture earlier = Globali::disegno;
    m_services.colors.push_back(kChosen);

    QTest::mouseClick(w.color_t[k], Qt::LeftButton);

    QCOMPARE(m_services.colorPrompts, QStringList{"Color/Colore"});
    QCOMPARE(m_services.starts, QList<QColor>{shown});
    // Fixture row r gives slot k the colour (10r+k, 100+10r+k, 200+10r+k); for row 1 and swatch 2
    // that is (12, 112, 212), the value cancelledChoice checks.
    QCOMPARE(shown, QColor(10 * current + k, 100 + 10 * current + k, 200 + 10 * current + k));
    for (size_t r = 0; r < 3; ++r) {
        for (size_t s = 0; s < 5; ++s) {
            const bool hit = painted.contains(QStringLiteral("%1:%2").arg(r).arg(s));
            if (hit)
                QVERIFY(pictures[r][s]);
            // Slot s keeps its red, green and blue in fields 3s+6 to 3s+8, so the five slots fill
            // fields 6 to 20; slot 3, for instance, uses 15, 16 and 17.
            const QColor colour(Globali::dati[r][3 * s + 6], Globali::dati[r][3 * s + 7], Globali::dati[r][3 * s + 8]);
            const QColor was(rows[r][3 * s + 6], rows[r][3 * s + 7], rows[r][3 * s + 8]);
            QCOMPARE(colour, hit ? kChosen : was);
            QCOMPARE(bool(Globali::mappa[r][s]), hit ? false : bool(pictures[r][s]));
            QCOMPARE(Globali::fmappa[r][s], hit ? QString() : references[r][s]);
        }
        // Measures and shapes are not the swatches' business.
        for (size_t f : {0, 1, 2, 3, 4, 5, 21, 22, 23})
            QCOMPARE(Globali::dati[r][f], rows[r][f]);
    }
    // After the click every swatch shows the colour table instead of the row's own colours.
    for (int s = 0; s < 6; ++s) {
        QCOMPARE(Globali::colore[size_t(s)], table.contains(s) ? kChosen : colours[size_t(s)]);
        QCOMPARE(w.color_t[s]->fillColor(), Globali::colore[size_t(s)]);
    }
    // The edit registers an undo snapshot, and that snapshot holds the document from before the
    // change.
    QVERIFY(Globali::undoactive);
    QCOMPARE(snapshotNow(m_services), before);
    // Globali::disegno must be set and must differ from the earlier picture, which shows that the
    // texture was redrawn.
    QVERIFY(Globali::disegno && Globali::disegno != earlier);
}

// A cancelled picker changes nothing, but the snapshot is taken, the swatches
// show the colour table and the texture is redrawn.
void TestSwatches::cancelledChoice()
{
    Start &w = start();
    const QByteArray before = documentNow();
    const auto colours = Globali::colore;
    const Picture earlier = Globali::disegno;
    QCOMPARE(w.color_t[2]->fillColor(), QColor(12, 112, 212)); // row 1's own
    // std::nullopt makes the scripted picker return no colour, as a cancelled picker does.
    m_services.colors.push_back(std::nullopt);

    QTest::mouseClick(w.color_t[2], Qt::LeftButton);

    QCOMPARE(m_services.colorPrompts.size(), 1);
    QCOMPARE(documentNow(), before);
    QVERIFY(Globali::colore == colours);
    // Even without a choice, the swatches switch from the row's colours to the colour table.
    for (int s = 0; s < 6; ++s)
        QCOMPARE(w.color_t[s]->fillColor(), colours[size_t(s)]);
    QVERIFY(Globali::undoactive);
    QCOMPARE(snapshotNow(m_services), before);
    QVERIFY(Globali::disegno && Globali::disegno != earlier);
}

void TestSwatches::clearedSlotStaysClearedWhenStored()
{
    // Slot 3 of row 1 starts with a built-in picture, so the clearing done by painting can be seen
    // after the round trip.
    QVERIFY(Globali::mappa[1][3]);
    m_services.colors.push_back(kChosen);
    // Row 1 is still selected from init, so swatch 3 paints slot 3 of row 1.
    QTest::mouseClick(start().color_t[3], Qt::LeftButton);

    // Saving and reopening checks that the file records the cleared slot rather than its old
    // picture.
    const platform::FolderItem file = platform::FolderItem::inAppFolder(QStringLiteral("stored.kq4"));
    QVERIFY(Globali::salva_presentazione(file));
    Globali::apri_presentazione(file);
    // qdati is the last row index, so 2 means all three rows came back.
    QCOMPARE(Globali::qdati, 2);
    QVERIFY(!Globali::mappa[1][3]);
    QVERIFY(Globali::fmappa[1][3].isEmpty());
    QCOMPARE(QColor(Globali::dati[1][15], Globali::dati[1][16], Globali::dati[1][17]), kChosen);
    // The others keep theirs.
    QCOMPARE(Globali::mappa[1][4].get(), Globali::texture[size_t(fixtureTexture(1, 4))].get());
}

void TestSwatches::textureBox_data()
{
    QTest::addColumn<int>("k");
    // One data row for each texture slot, 0 to 4.
    for (int k = 0; k < 5; ++k)
        QTest::addRow("slot %d", k) << k;
}

void TestSwatches::textureBox()
{
    QFETCH(int, k);
    // Any chooser left from before is destroyed first, so the test sees this click create it and
    // show it.
    if (finmappeInstance().exists())
        finmappeInstance().destroy();
    // -1 matches no slot, so the value the click assigns can be seen.
    Globali::textindex = -1;
    const QByteArray before = documentNow();

    QTest::mouseClick(start().patt[k], Qt::LeftButton);

    QCOMPARE(Globali::textindex, k);
    QVERIFY(finmappeInstance().exists());
    QVERIFY(finmappe().isVisible());
    // Opening the chooser is no edit.
    QCOMPARE(documentNow(), before);
    QVERIFY(!Globali::undoactive);
    // Destroyed again so the next data row starts without a chooser.
    finmappeInstance().destroy();
}

void TestSwatches::flags_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("helpBefore");
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("helpAfter");

    // The start help in both languages; a second argument of true picks English.
    const QString englishStart = Language::text(Language::Text::StartHelp, true);
    const QString italianStart = Language::text(Language::Text::StartHelp, false);
    // Flag 1 switches to Italian (lingua 2) and flag 0 to English (lingua 1), and the start help
    // line is swapped for the other language's start help.
    QTest::newRow("to Italian from the English start help")
        << 1 << 1 << englishStart << 2 << "Controlli" << italianStart;
    QTest::newRow("to English from the Italian start help")
        << 2 << 0 << italianStart << 1 << "Control" << englishStart;
    // Any other help line, even one already in the target language, becomes the generic "Help" or
    // "Aiuto".
    QTest::newRow("English again over another help line")
        << 1 << 0 << "Use controls below for editing\rmeasures, colors or textures" << 1 << "Control" << "Help";
    QTest::newRow("to Italian over another help line")
        << 1 << 1 << "whatever" << 2 << "Controlli" << "Aiuto";
}

void TestSwatches::flags()
{
    QFETCH(int, from);
    QFETCH(int, flag);
    QFETCH(QString, helpBefore);
    QFETCH(int, lingua);
    QFETCH(QString, title);
    QFETCH(QString, helpAfter);
    Start &w = start();
    Globali::lingua = from;
    // Applies the starting language's texts, so the window matches lingua before the click.
    from == 1 ? Globali::local_usa() : Globali::local_ita();
    w.sthelp->setText(helpBefore);

    QTest::mouseClick(w.Canvasl[flag], Qt::LeftButton);

    QCOMPARE(Globali::lingua, lingua);
    QCOMPARE(w.windowTitle(), title);
    QCOMPARE(w.sthelp->text(), helpAfter);
    QCOMPARE(w.st_h[0]->text(), lingua == 1 ? QStringLiteral("Border") : QStringLiteral("Bordo"));
    QCOMPARE(menuItem("TextureAddRow")->text(), lingua == 1 ? QStringLiteral("Add row") : QStringLiteral("Aggiungi fila"));
    // Changing language is not an edit.
    QVERIFY(!Globali::undoactive);
}

void TestSwatches::hoverMarkers()
{
    Start &w = start();
    // k takes each flag in turn; other is the flag beside it.
    for (int k : {0, 1}) {
        const int other = 1 - k;
        QVERIFY(w.Rectsel[k]->isHidden());
        // Hovering a flag shows only its own marker, and leaving it hides that marker again, so
        // each pass starts with both hidden.
        hover(w.Canvasl[k]);
        QVERIFY(!w.Rectsel[k]->isHidden());
        QVERIFY(w.Rectsel[other]->isHidden());
        leave(w.Canvasl[k]);
        QVERIFY(w.Rectsel[k]->isHidden());
    }
}

// Needs the full application object because the tests show widgets and click them.
QTEST_MAIN(TestSwatches)
#include "tst_swatches.moc"
