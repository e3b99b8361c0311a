/*
 * Tests the window that fills a document cell with a built-in texture, a picture file or nothing,
 * or sets a tile's shape. init gives each of five rows distinct fields, pictures and references
 * and keeps copies of them. Each case picks a row and slot, opens the window through finmappe(),
 * acts on it, and compares the globals, the undo snapshot and the rendering with those copies.
 * Pictures are compared by pointer, so a cell left alone must still hold the very same image;
 * cleanup destroys any open instance and flushes deferred deletions.
 */
#include "editor/finmappe.h"

#include "core/builtinpictures.h"
#include "core/documentfile.h"
#include "core/globali.h"
#include "core/painter.h"
#include "core/rowlist.h"
#include "core/undo.h"
#include "editor/controls.h"
#include "fakeservices.h"
#include "shell/menubar.h"
#include "testfiles.h"
#include "windowframe.h"

#include <QFile>
#include <QMenuBar>
#include <QSlider>
#include <QWindow>
#include <QtTest>

using PictureSource = Picture (*)();
// Lets a data column carry the accessor function itself, so buttons can compare the accessor's
// picture with the button's.
Q_DECLARE_METATYPE(PictureSource)

namespace {

// Five rows, 0 to 4; init sets qdati to 4.
constexpr int kRows = 5;

// Before each case every cell holds a content of its own (a one-pixel
// picture and a reference naming the cell) and every row its own shapes, so
// a cell the chooser should leave alone shows when it was touched.
QString beforeReference(int row, int slot)
{
    // Row 2, slot 1 gives "/before/2-1.png", so a reference moved between cells is told apart.
    return QStringLiteral("/before/%1-%2.png").arg(row).arg(slot);
}

// Height 20 and tile widths 10, 12 and 14, placed as in fixture::row; fields 21 to 23 differ per
// row (row 3 holds 13, 23, 33), so a shape written into the wrong row or tile shows.
Globali::Row beforeFields(int row)
{
    Globali::Row fields = Globali::newRowFields();
    fields[1] = 20;
    fields[2] = 10;
    fields[3] = 12;
    fields[4] = 14;
    fields[20] = 99;
    fields[21] = 10 + row;
    fields[22] = 20 + row;
    fields[23] = 30 + row;
    return fields;
}

// What a cell should hold: its picture, compared by pointer, and its reference text.
struct Content {
    Picture picture;
    QString reference;
};

// Runs the deletions queued with deleteLater, so a window that closed is gone before
// finmappeInstance().exists() is asked.
void flushClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The chooser over a five-row document, a plain row list and texture view,
// and a scripted desktop whose open dialog answers from a queue.
class TestFinmappe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void window();
    void buttons_data();
    void buttons();
    void otherControls();
    void texts_data();
    void texts();
    void choices_data();
    void choices();
    void closeButtonChangesNothing_data();
    void closeButtonChangesNothing();
    void preview_data();
    void preview();
    void createdAfreshAfterEachChoice();
    void rowGoneWhileOpen();

private:
    // A name outside ASCII: the reference must hold the file system's bytes.
    QString pictureFile() const { return m_services.path(QStringLiteral("tessera citt\u00e0.png")); }
    // A file named .png whose bytes are text, for a choice whose picture cannot be loaded.
    QString garbageFile() const { return m_services.path(QStringLiteral("garbage.png")); }
    // Where the snapshot from before a change is written; init deletes it, so its presence shows
    // this case wrote it.
    QString undoFile() const { return m_services.path(QString::fromLatin1(Globali::kUndoFile)); }
    Content resolve(const QString &description) const;
    void verifyUntouched();

    FakeServices m_services;
    PlainRowList m_list;
    PlainTextureView m_view;
    // Put in Globali::disegno by init; a different pointer there afterwards shows that a new
    // rendering was made.
    Picture m_sentinel;
    // Copies of the rows as init left them; pictures share their images, so get() comparisons
    // check identity.
    std::vector<Globali::Row> m_beforeFields;
    std::vector<Globali::RowPictures> m_beforePictures;
    std::vector<Globali::RowRefs> m_beforeRefs;
};

// Fills the built-in textures 1 to 22 that the chooser's buttons show, and points the row list and
// texture view lookups at this test's plain ones.
void TestFinmappe::initTestCase()
{
    Globali::initialise();
    for (int n = 1; n <= 22; ++n)
        Globali::texture[size_t(n)] = BuiltinPictures::textureNumber(n);
    Globali::setRowListProvider([this]() -> RowList & { return m_list; });
    Globali::setTextureViewProvider([this]() -> TextureView & { return m_view; });

    // A 4 by 3 picture with an odd corner pixel, so a tile loaded from the file is recognised by
    // its size and that pixel.
    QImage tile(4, 3, QImage::Format_RGB32);
    tile.fill(qRgb(10, 200, 30));
    tile.setPixel(0, 0, qRgb(250, 1, 2));
    QVERIFY(tile.save(pictureFile(), "PNG"));
    fixture::writeFile(garbageFile(), "this is no picture\r");
}

// lingua 1 gives the English texts (see texts_data); undo is on, but no snapshot is active or on
// disk.
void TestFinmappe::init()
{
    Globali::lingua = 1;
    Globali::zoom = 1;
    Globali::undosi = true;
    Globali::undoactive = false;
    Globali::lastlist = 0;
    QFile::remove(undoFile());

    // Every row gets a line in the list and fresh one-pixel pictures of its own, so no two cells
    // share an image.
    Globali::resizeRows(kRows);
    m_list.removeAll();
    for (int r = 0; r < kRows; ++r) {
        Globali::dati[size_t(r)] = beforeFields(r);
        for (int s = 0; s < Globali::kSlots; ++s) {
            auto picture = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
            picture->fill(qRgb(40 * r, 40 * s, 7));
            Globali::mappa[size_t(r)][size_t(s)] = picture;
            Globali::fmappa[size_t(r)][size_t(s)] = beforeReference(r, s);
        }
        m_list.addLine(Globali::rowLine(20));
    }
    Globali::qdati = kRows - 1;
    m_beforeFields = Globali::dati;
    m_beforePictures = Globali::mappa;
    m_beforeRefs = Globali::fmappa;

    m_view = PlainTextureView();
    m_sentinel = platform::newPicture(2, 2);
    Globali::disegno = m_sentinel;
    m_services.forget();
}

// Destroys the chooser a case left open, then runs its deferred deletion, so the next finmappe()
// builds a new window.
void TestFinmappe::cleanup()
{
    finmappeInstance().destroy();
    flushClosedWindows();
}

// The provider lambdas capture this; clearing them keeps Globali from calling into the finished
// test object.
void TestFinmappe::cleanupTestCase()
{
    Globali::setRowListProvider({});
    Globali::setTextureViewProvider({});
}

// "texture 7", "none", "file", "garbage", or "cell 2.1" for what that cell
// held before the choice.
Content TestFinmappe::resolve(const QString &description) const
{
    const QStringList words = description.split(QLatin1Char(' '));
    if (words[0] == "texture")
        return {Globali::texture[size_t(words[1].toInt())], QStringLiteral("xxintmappaxx") + words[1]};
    if (words[0] == "none")
        return {};
    if (words[0] == "file")
        return {nullptr, QString::fromLatin1(QFile::encodeName(pictureFile()))};
    if (words[0] == "garbage")
        return {nullptr, garbageFile()};
    // Anything else is "cell r.s"; words[1] is split at the dot into row and slot.
    const QStringList cell = words[1].split(QLatin1Char('.'));
    const size_t r = size_t(cell[0].toInt());
    const size_t s = size_t(cell[1].toInt());
    return {m_beforePictures[r][s], m_beforeRefs[r][s]};
}

// Fields and references compare by value, pictures by pointer: a cell refilled with an equal image
// still fails.
void TestFinmappe::verifyUntouched()
{
    QCOMPARE(Globali::dati, m_beforeFields);
    QCOMPARE(Globali::fmappa, m_beforeRefs);
    for (size_t r = 0; r < m_beforePictures.size(); ++r)
        for (size_t s = 0; s < size_t(Globali::kSlots); ++s)
            QCOMPARE(Globali::mappa[r][s].get(), m_beforePictures[r][s].get());
}

void TestFinmappe::window()
{
    Finmappe &w = finmappe();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.isVisible());
    QCOMPARE(w.centralWidget()->size(), QSize(395, 330));
    QCOMPARE(w.windowModality(), Qt::ApplicationModal);
    verifyFixedFrame(w, Qt::Dialog, true);
    if (QTest::currentTestFailed())
        return;
    // Nothing of the chooser carries a help tag.
    for (QWidget *control : w.centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QVERIFY(controls::helpTag(control).isEmpty());
        QVERIFY(control->toolTip().isEmpty());
        QVERIFY(control->isVisible());
        QVERIFY(control->isEnabled());
    }
    // 27 bevel buttons (indexes 0 to 26), the slider, the label and the preview make 30.
    QCOMPARE(w.centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 30);
}

void TestFinmappe::buttons_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<PictureSource>("picture");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    const PictureSource textures[] = {wood1,   wood2,   wood3, marble1, marble2, marble3, marble4, marble5,
                                      marble6, marble7, marble8, cls1, cls2,    cls3,    cls4,    cls5,
                                      rock1,   rock2,   rock3, rock4,   patch,   pyramid};
    const PictureSource none = nullptr;
    QTest::newRow("0 open") << 0 << QPoint(330, 200) << none << "Open.." << 12 << true;
    for (int n = 1; n <= 22; ++n) {
        // Textures sit six to a row, 65 pixels apart from (5, 5): texture 7 at (5, 70), texture 22
        // at (200, 200), then Remove at 265 and Open at 330 on that row.
        const QPoint place(5 + 65 * ((n - 1) % 6), 5 + 65 * ((n - 1) / 6));
        QTest::addRow("%d texture", n) << n << place << textures[n - 1] << QString() << 12 << false;
    }
    QTest::newRow("23 remove") << 23 << QPoint(265, 200) << none << "Remove" << 12 << true;
    QTest::newRow("24 rect") << 24 << QPoint(5, 265) << PictureSource(forma3) << "Rect" << 9 << true;
    QTest::newRow("25 oval") << 25 << QPoint(70, 265) << PictureSource(forma2) << "Oval" << 9 << true;
    QTest::newRow("26 rrect") << 26 << QPoint(135, 265) << PictureSource(forma1) << "RRect" << 9 << true;
}

void TestFinmappe::buttons()
{
    QFETCH(int, index);
    QFETCH(QPoint, place);
    QFETCH(PictureSource, picture);
    QFETCH(QString, caption);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    // BevelBut is indexed as in buttons_data: 0 Open, 1 to 22 textures, 23 Remove, 24 to 26
    // shapes.
    const Finmappe::BevelButton *button = finmappe().BevelBut[index];
    QCOMPARE(button->geometry(), QRect(place, QSize(60, 60)));
    QCOMPARE(button->caption(), caption);
    QCOMPARE(button->font().pixelSize(), pixelSize);
    QCOMPARE(button->font().bold(), bold);
    QVERIFY(!button->isCheckable());
    if (!caption.isEmpty()) {
        QCOMPARE(button->font().family(), QStringLiteral("Arial"));
        // A caption must fit within 54 of the button's 60 pixels; texts checks Open and Remove
        // again in each language.
        QVERIFY(button->fontMetrics().horizontalAdvance(caption) <= 54);
    }
    if (!picture) {
        QVERIFY(!button->picture());
        return;
    }
    // The very picture the accessor shares, not a copy.
    QVERIFY(button->picture());
    QCOMPARE(button->picture().get(), picture().get());
    if (index <= 22)
        QCOMPARE(button->picture().get(), Globali::texture[size_t(index)].get());
}

void TestFinmappe::otherControls()
{
    Finmappe &w = finmappe();
    QCOMPARE(w.Slider1->geometry(), QRect(205, 308, 180, 16));
    QCOMPARE(w.Slider1->minimum(), 2);
    QCOMPARE(w.Slider1->maximum(), 100);
    QCOMPARE(w.Slider1->value(), 50);
    QCOMPARE(w.Slider1->track()->singleStep(), 1);
    QCOMPARE(w.Slider1->track()->pageStep(), 20);
    QVERIFY(!w.Slider1->track()->hasTracking());

    QCOMPARE(w.StaticText1->geometry(), QRect(207, 269, 85, 28));
    QCOMPARE(w.StaticText1->font().family(), QStringLiteral("Arial"));
    QCOMPARE(w.StaticText1->font().pixelSize(), 12);
    QVERIFY(w.StaticText1->font().bold());
    QCOMPARE(w.StaticText1->textColor(), QColor(Qt::black));
    QVERIFY(w.StaticText1->alignment() & Qt::AlignLeft);
    QVERIFY(w.StaticText1->isMultiline());

    QCOMPARE(w.RoundRectangle1->geometry(), QRect(310, 265, 75, 36));
    QCOMPARE(w.RoundRectangle1->fillColor(), QColor(0, 128, 128));
    QCOMPARE(w.RoundRectangle1->borderWidth(), 0);
    QCOMPARE(w.RoundRectangle1->borderColor(), QColor(Qt::black));
    // The preview opens with 16-pixel corners, the value createdAfreshAfterEachChoice expects
    // after each reopening.
    QCOMPARE(w.RoundRectangle1->cornerWidth(), 16);
    QCOMPARE(w.RoundRectangle1->cornerHeight(), 16);
}

void TestFinmappe::texts_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("filters"); // the picture Open's two labels
    QTest::newRow("English") << 1 << "Textures and Shapes" << "Open.." << "Remove" << "Rounded corners"
                             << "Pictures|All files";
    QTest::newRow("Italian") << 2 << "Texture e Forme" << "Apri.." << "Elimina" << "Angoli arrotondati"
                             << "Immagini|Tutti i file";
    // Any lingua other than 1 gets the Italian texts; 0 is tried as such a value.
    QTest::newRow("other value") << 0 << "Texture e Forme" << "Apri.." << "Elimina" << "Angoli arrotondati"
                                 << "Immagini|Tutti i file";
}

void TestFinmappe::texts()
{
    QFETCH(int, lingua);
    QFETCH(QString, title);
    QFETCH(QString, open);
    QFETCH(QString, remove);
    QFETCH(QString, label);
    QFETCH(QString, filters);
    Globali::lingua = lingua;
    Finmappe &w = finmappe();
    QCOMPARE(w.windowTitle(), title);
    QCOMPARE(w.BevelBut[0]->caption(), open);
    QCOMPARE(w.BevelBut[23]->caption(), remove);
    QCOMPARE(w.StaticText1->text(), label);
    QCOMPARE(w.BevelBut[24]->caption(), QStringLiteral("Rect"));
    QCOMPARE(w.BevelBut[25]->caption(), QStringLiteral("Oval"));
    QCOMPARE(w.BevelBut[26]->caption(), QStringLiteral("RRect"));
    for (int n : {0, 23})
        QVERIFY(w.BevelBut[n]->fontMetrics().horizontalAdvance(w.BevelBut[n]->caption()) <= 54);

    // Pressing Open shows the picture dialog; pictureOpens records its two filter labels joined by
    // |.
    QTest::mouseClick(w.BevelBut[0], Qt::LeftButton);
    QCOMPARE(m_services.pictureOpens, QStringList{filters});
}

// Slot 0 is the row's border, slot 1 the whole row, slots 2 to 4 tiles 1 to 3. A border choice on
// a row other than 0 also copies that border to cell 0.0; a whole-row choice copies slot 1's
// result to slots 2 to 4, even when cancelled; shapes go to field 19 + slot: Rect 0, Oval 1, RRect
// the slider value.
void TestFinmappe::choices_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("dialog"); // what the open dialog answers
    QTest::addColumn<int>("slider");
    QTest::addColumn<QStringList>("changes"); // "row.slot=content"
    QTest::addColumn<QList<int>>("shapes");   // fields 21 to 23 of the row after
    const QStringList none;
    const QList<int> same;
    const QStringList wholeRow2 = {"2.1=texture 12", "2.2=texture 12", "2.3=texture 12", "2.4=texture 12"};

    QTest::newRow("texture 7, tile 2 of row 3") << 3 << 3 << 7 << "" << 50 << QStringList{"3.3=texture 7"} << same;
    QTest::newRow("texture 9, tile 1 of the last row") << 4 << 2 << 9 << "" << 50 << QStringList{"4.2=texture 9"}
                                                       << same;
    QTest::newRow("texture 12, whole row") << 2 << 1 << 12 << "" << 50 << wholeRow2 << same;
    // Row 2's border also lands in cell 0.0; on row 0 itself only 0.0 changes.
    QTest::newRow("texture 22, border of row 2")
        << 2 << 0 << 22 << "" << 50 << QStringList{"2.0=texture 22", "0.0=texture 22"} << same;
    QTest::newRow("texture 1, border of row 0") << 0 << 0 << 1 << "" << 50 << QStringList{"0.0=texture 1"} << same;
    QTest::newRow("remove, whole row") << 2 << 1 << 23 << "" << 50
                                       << QStringList{"2.1=none", "2.2=none", "2.3=none", "2.4=none"} << same;
    QTest::newRow("remove, tile 3") << 1 << 4 << 23 << "" << 50 << QStringList{"1.4=none"} << same;
    QTest::newRow("remove, border of row 3") << 3 << 0 << 23 << "" << 50 << QStringList{"3.0=none", "0.0=none"}
                                             << same;

    QTest::newRow("file, tile 3 of row 1") << 1 << 4 << 0 << "picture" << 50 << QStringList{"1.4=file"} << same;
    QTest::newRow("file, whole row") << 1 << 1 << 0 << "picture" << 50
                                     << QStringList{"1.1=file", "1.2=file", "1.3=file", "1.4=file"} << same;
    QTest::newRow("file, border of row 4") << 4 << 0 << 0 << "picture" << 50 << QStringList{"4.0=file", "0.0=file"}
                                           << same;
    QTest::newRow("unreadable file, tile 1") << 3 << 2 << 0 << "garbage" << 50 << QStringList{"3.2=garbage"}
                                             << same;
    QTest::newRow("unreadable file, whole row")
        << 0 << 1 << 0 << "garbage" << 50 << QStringList{"0.1=garbage", "0.2=garbage", "0.3=garbage", "0.4=garbage"}
        << same;
    // A cancelled dialog on one tile changes nothing, but on the whole row slot 1's existing
    // content is still copied into the tiles.
    QTest::newRow("cancelled, tile 2") << 3 << 3 << 0 << "cancel" << 50 << none << same;
    QTest::newRow("cancelled, whole row") << 2 << 1 << 0 << "cancel" << 50
                                          << QStringList{"2.2=cell 2.1", "2.3=cell 2.1", "2.4=cell 2.1"} << same;
    QTest::newRow("cancelled, border of row 2") << 2 << 0 << 0 << "cancel" << 50 << QStringList{"0.0=cell 2.0"}
                                                << same;

    // Row 1 holds 11, 21, 31 in fields 21 to 23; Rect on tile 1 (slot 2) sets field 21 to 0.
    QTest::newRow("rect, tile 1") << 1 << 2 << 24 << "" << 50 << none << QList<int>{0, 21, 31};
    QTest::newRow("oval, tile 2 of row 3") << 3 << 3 << 25 << "" << 50 << none << QList<int>{13, 1, 33};
    QTest::newRow("rrect at 50, tile 3") << 2 << 4 << 26 << "" << 50 << none << QList<int>{12, 22, 50};
    QTest::newRow("rrect at 75, tile 3 of row 0") << 0 << 4 << 26 << "" << 75 << none << QList<int>{10, 20, 75};
    QTest::newRow("rrect at 100, tile 1") << 3 << 2 << 26 << "" << 100 << none << QList<int>{100, 23, 33};
    // A whole-row shape sets all three fields and also copies slot 1's content to the tiles.
    QTest::newRow("rrect at 2, whole row") << 1 << 1 << 26 << "" << 2
                                           << QStringList{"1.2=cell 1.1", "1.3=cell 1.1", "1.4=cell 1.1"}
                                           << QList<int>{2, 2, 2};
    QTest::newRow("rect, whole row") << 4 << 1 << 24 << "" << 50
                                     << QStringList{"4.2=cell 4.1", "4.3=cell 4.1", "4.4=cell 4.1"}
                                     << QList<int>{0, 0, 0};
    // RRect on a border changes no fields, yet row 2's border is still copied to 0.0; Oval on row
    // 0's border changes nothing at all.
    QTest::newRow("rrect, border of row 2") << 2 << 0 << 26 << "" << 50 << QStringList{"0.0=cell 2.0"} << same;
    QTest::newRow("oval, border of row 0") << 0 << 0 << 25 << "" << 50 << none << same;
}

// One press: snapshot of the document as it was, the change, the chooser
// gone, a new rendering.
void TestFinmappe::choices()
{
    QFETCH(int, row);
    QFETCH(int, slot);
    QFETCH(int, button);
    QFETCH(QString, dialog);
    QFETCH(int, slider);
    QFETCH(QStringList, changes);
    QFETCH(QList<int>, shapes);

    // puntatore and textindex pick the cell the chooser acts on, and the list selection follows
    // the same row.
    Globali::puntatore = row;
    Globali::textindex = slot;
    m_list.setSelectedIndex(row);
    // Queues the open dialog's answer: a path, or nullopt for Cancel; other cases queue nothing.
    if (dialog == "picture")
        m_services.openPaths.push_back(pictureFile());
    else if (dialog == "garbage")
        m_services.openPaths.push_back(garbageFile());
    else if (dialog == "cancel")
        m_services.openPaths.push_back(std::nullopt);

    Finmappe &w = finmappe();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (slider != w.Slider1->value())
        w.Slider1->track()->setValue(slider);
    QTest::mouseClick(w.BevelBut[button], Qt::LeftButton);

    // Only Open (button 0) shows the picture dialog, and no other kind of open dialog is ever
    // used.
    QCOMPARE(m_services.pictureOpens, button == 0 ? QStringList{"Pictures|All files"} : QStringList());
    QVERIFY(m_services.openTypes.isEmpty());

    // Expected cells start as the snapshot, then each "row.slot=content" overrides one; "file"
    // cells are checked by size and corner pixel instead, as the loaded picture is a new object.
    auto pictures = m_beforePictures;
    auto refs = m_beforeRefs;
    QSet<QPair<size_t, size_t>> fromFile;
    for (const QString &change : changes) {
        const QStringList parts = change.split(QLatin1Char('='));
        const QStringList cell = parts[0].split(QLatin1Char('.'));
        const size_t r = size_t(cell[0].toInt());
        const size_t s = size_t(cell[1].toInt());
        const Content content = resolve(parts[1]);
        pictures[r][s] = content.picture;
        refs[r][s] = content.reference;
        if (parts[1] == "file")
            fromFile.insert({r, s});
    }
    QCOMPARE(Globali::fmappa, refs);
    for (size_t r = 0; r < size_t(kRows); ++r) {
        for (size_t s = 0; s < size_t(Globali::kSlots); ++s) {
            const Picture &now = Globali::mappa[r][s];
            if (!fromFile.contains({r, s})) {
                QCOMPARE(now.get(), pictures[r][s].get());
                continue;
            }
            QVERIFY(now);
            QCOMPARE(now->size(), QSize(4, 3));
            QCOMPARE(now->pixel(0, 0), qRgb(250, 1, 2));
        }
    }
    // A whole-row file choice shares one picture among its tiles.
    if (slot == 1 && dialog == "picture")
        for (size_t s = 2; s <= 4; ++s)
            QCOMPARE(Globali::mappa[size_t(row)][s].get(), Globali::mappa[size_t(row)][1].get());

    // Shape values land at 21 + i; an empty list leaves the row's fields as they were.
    auto fields = m_beforeFields;
    for (qsizetype i = 0; i < shapes.size(); ++i)
        fields[size_t(row)][size_t(21 + i)] = shapes[i];
    QCOMPARE(Globali::dati, fields);

    // The snapshot holds the document from before the press.
    QVERIFY(Globali::undoactive);
    QCOMPARE(Globali::lastlist, row);
    QFile snapshot(undoFile());
    QVERIFY(snapshot.open(QIODevice::ReadOnly));
    const DocumentFile::Content saved = DocumentFile::read(&snapshot);
    QCOMPARE(saved.rows, m_beforeFields);
    QCOMPARE(saved.refs, m_beforeRefs);

    // The press hides the window at once; it is deleted only once deferred deletions run.
    QVERIFY(!w.isVisible());
    flushClosedWindows();
    QVERIFY(!finmappeInstance().exists());

    QVERIFY(Globali::disegno);
    QVERIFY(Globali::disegno != m_sentinel);
    QCOMPARE(m_view.backdrop.get(), Globali::disegno.get());
}

// The close button, or Escape wherever the focus is, as a keyboard user
// closes it.
void TestFinmappe::closeButtonChangesNothing_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("close button") << "close button";
    QTest::newRow("Escape on the slider") << "Escape on the slider";
    QTest::newRow("Escape on a texture button") << "Escape on a texture button";
}

void TestFinmappe::closeButtonChangesNothing()
{
    QFETCH(QString, way);
    Globali::puntatore = 2;
    Globali::textindex = 1;
    Finmappe &w = finmappe();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A moved slider must not count as a choice when the window closes this way.
    w.Slider1->track()->setValue(80);
    if (way == "close button") {
        // Sent to the native window handle, the way a window-system close request arrives, not
        // straight to the widget.
        QCloseEvent event;
        QApplication::sendEvent(w.windowHandle(), &event);
    } else {
        QWidget *focused = way.endsWith("slider") ? static_cast<QWidget *>(w.Slider1->track()) : w.BevelBut[7];
        focused->setFocus();
        // QTRY_COMPARE waits until the application reports that widget as focused before Escape is
        // pressed on it.
        w.activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        QTest::keyClick(focused, Qt::Key_Escape);
    }
    flushClosedWindows();

    QVERIFY(!finmappeInstance().exists());
    verifyUntouched();
    // No snapshot is made: undo stays inactive and no undo file is written.
    QVERIFY(!Globali::undoactive);
    QVERIFY(!QFile::exists(undoFile()));
    QCOMPARE(Globali::disegno.get(), m_sentinel.get());
    QVERIFY(!m_view.backdrop);
    QVERIFY(m_services.openTypes.isEmpty());
    QVERIFY(m_services.pictureOpens.isEmpty());
}

void TestFinmappe::preview_data()
{
    // The pairs match value × 36 / 100 rounded down, 36 being the preview's height: 49 gives
    // 17.64, so 17; 2 gives 0.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("corner");
    QTest::newRow("2") << 2 << 0;
    QTest::newRow("25") << 25 << 9;
    QTest::newRow("49") << 49 << 17;
    QTest::newRow("51") << 51 << 18;
    QTest::newRow("75") << 75 << 27;
    QTest::newRow("100") << 100 << 36;
}

void TestFinmappe::preview()
{
    QFETCH(int, value);
    QFETCH(int, corner);
    Finmappe &w = finmappe();
    w.Slider1->track()->setValue(value);
    QCOMPARE(w.Slider1->value(), value);
    QCOMPARE(w.RoundRectangle1->cornerWidth(), corner);
    QCOMPARE(w.RoundRectangle1->cornerHeight(), corner);
    // Moving the slider is no choice.
    QVERIFY(w.isVisible());
    verifyUntouched();
    QVERIFY(!Globali::undoactive);

    // The preview is the shape that a tile of its size gets from this value,
    // pixel for pixel: above 50 the corners meet and it changes no more.
    const QColor fill = w.RoundRectangle1->fillColor();
    // Row 0's fields 12 to 14 take the preview's fill colour and field 21, tile 1's shape field
    // per choices_data, takes the slider value; init rebuilds the row for the next case.
    Globali::Row &row = Globali::dati[0];
    row[12] = fill.red();
    row[13] = fill.green();
    row[14] = fill.blue();
    row[21] = value;
    QImage tile(w.RoundRectangle1->size(), QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    // Paints from those fields at the preview's size onto a transparent image.
    paintTile(tile, 0, 2, nullptr, 0, 0, tile.width(), tile.height());
    const QImage shown = w.RoundRectangle1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), tile.size());
    // Each pixel must be the fill colour in both images or in neither; other colours need not
    // match.
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            QVERIFY2((shown.pixel(x, y) == fill.rgb()) == (tile.pixel(x, y) == fill.rgb()),
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
}

// The slider and the preview come back to their design values, and the
// texts to the language of the new opening.
void TestFinmappe::createdAfreshAfterEachChoice()
{
    // Row 1, slot 3 is tile 2; texture 5 is chosen there first, at a slider of 75.
    Globali::puntatore = 1;
    Globali::textindex = 3;
    Finmappe &first = finmappe();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    first.Slider1->track()->setValue(75);
    QCOMPARE(first.RoundRectangle1->cornerWidth(), 27);
    QTest::mouseClick(first.BevelBut[5], Qt::LeftButton);
    flushClosedWindows();
    QVERIFY(!finmappeInstance().exists());

    Globali::lingua = 2;
    Finmappe &second = finmappe();
    QVERIFY(second.isVisible());
    QCOMPARE(second.windowTitle(), QStringLiteral("Texture e Forme"));
    QCOMPARE(second.Slider1->value(), 50);
    QCOMPARE(second.RoundRectangle1->cornerWidth(), 16);
    QCOMPARE(second.RoundRectangle1->cornerHeight(), 16);
    QTest::mouseClick(second.BevelBut[23], Qt::LeftButton);
    flushClosedWindows();
    QVERIFY(!finmappeInstance().exists());
    QVERIFY(!Globali::mappa[1][3]);
    QVERIFY(Globali::fmappa[1][3].isEmpty());
}

// The chooser keeps the menu bar, so a row can be deleted or a new document
// started while it is shown; a press then only closes it.
void TestFinmappe::rowGoneWhileOpen()
{
    Globali::puntatore = 4;
    Globali::textindex = 0;
    Finmappe &w = finmappe();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Two rows remain, qdati 1; list lines are removed from the last so the remaining indexes stay
    // valid.
    Globali::dati.resize(2);
    Globali::mappa.resize(2);
    Globali::fmappa.resize(2);
    Globali::qdati = 1;
    m_list.removeLine(4);
    m_list.removeLine(3);
    m_list.removeLine(2);

    // RRect on a border would otherwise copy that border to cell 0.0 (see choices_data); here 0.0
    // and row 1 must stay as they were.
    QTest::mouseClick(w.BevelBut[26], Qt::LeftButton);
    flushClosedWindows();
    QVERIFY(!finmappeInstance().exists());
    QCOMPARE(Globali::fmappa[0][0], beforeReference(0, 0));
    QCOMPARE(Globali::mappa[0][0].get(), m_beforePictures[0][0].get());
    QCOMPARE(Globali::dati[1], m_beforeFields[1]);
}

QTEST_MAIN(TestFinmappe)
#include "tst_finmappe.moc"
