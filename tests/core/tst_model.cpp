/*
 * Qt Test cases for the core model: the default values of a new row, how nuovonuovo resets the
 * global document state, how the BuiltinPictures accessors load and cache pictures through a
 * replaceable source, and how document file types are registered. Globali reaches a row list and a
 * texture view only through providers the test installs, so the reset can be checked without a
 * window. Each picture test calls clearCaches first, so a picture cached by an earlier test cannot
 * hide the source's calls. Tests that replace the source or the providers put them back before
 * returning.
 */
#include "core/builtinpictures.h"
#include "core/filetypes.h"
#include "core/globali.h"
#include "core/rowlist.h"
#include "platform/errors.h"

#include <QtTest>

class TestModel : public QObject {
    Q_OBJECT
private slots:
    void newRowValues();
    void newDocumentEmptiesAndResets();
    void accessorsShareOnePicture();
    void builtinTexturesComeFromResources();
    void failedLoadIsRetried();
    void unreachableResourcesRaise();
    void fileTypesAreRegistered();
};

void TestModel::newRowValues()
{
    // Comparing the whole 24-value row at once catches a value moved to the wrong field as well as
    // a wrong value.
    const Globali::Row row = Globali::newRowFields();
    const Globali::Row expected{1, 200, 200, 200, 200, 0, 127, 127, 127, 127, 63, 63,
                                127, 63, 63, 127, 63, 63, 127, 63, 63, 0, 0, 0};
    QVERIFY(row == expected);
    // rowLine formats the second field, so the default 200 reads as "200 pixels/mm.".
    QCOMPARE(Globali::rowLine(row[1]), QStringLiteral("200 pixels/mm."));
}

void TestModel::newDocumentEmptiesAndResets()
{
    PlainRowList list;
    PlainTextureView view;
    // The lambdas capture the local list and view by reference, so both providers are cleared at
    // the end of the test, before these locals go out of scope.
    Globali::setRowListProvider([&list]() -> RowList & { return list; });
    Globali::setTextureViewProvider([&view]() -> TextureView & { return view; });
    Globali::initialise();
    // Every field set below is put out of its default state, so that each reset nuovonuovo makes
    // can be observed.
    Globali::resizeRows(3);
    Globali::qdati = 2;
    Globali::dati[0][1] = 99;
    Globali::fmappa[0][2] = QStringLiteral("xxintmappaxx3");
    Globali::mappa[0][2] = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i)
        list.addLine(QStringLiteral("x"));
    list.setSelectedIndex(1);
    Globali::disegno = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
    Globali::zoom = 3;
    Globali::undoactive = true;
    Globali::undosi = false;
    Globali::lastlist = 2;
    Globali::controllo = false;
    Globali::ruotato = true;
    Globali::puntatore = 2;
    Globali::nometexture = QStringLiteral("Bricks");

    Globali::nuovonuovo();

    QCOMPARE(list.count(), 0);
    QCOMPARE(list.selectedIndex(), -1);
    QCOMPARE(Globali::qdati, 0);
    // After the reset the row table may be empty or hold one row, and any row left must be all
    // zeros.
    QVERIFY(Globali::dati.size() <= 1);
    for (const auto &row : Globali::dati)
        QVERIFY(row == Globali::Row{});
    for (const auto &refs : Globali::fmappa)
        for (const QString &ref : refs)
            QVERIFY(ref.isEmpty());
    for (const auto &pictures : Globali::mappa)
        for (const Picture &picture : pictures)
            QVERIFY(!picture);
    // A new document gets the name "Texture", whatever name it had before.
    QCOMPARE(Globali::nometexture, QStringLiteral("Texture"));
    QVERIFY(!Globali::disegno);
    QVERIFY(!view.visible);
    QCOMPARE(Globali::zoom, 1);
    QCOMPARE(Globali::lastlist, 0);
    QVERIFY(Globali::undosi);
    QVERIFY(!Globali::undoactive);
    // Left alone: mode, rotation, current row.
    QVERIFY(!Globali::controllo);
    QVERIFY(Globali::ruotato);
    QCOMPARE(Globali::puntatore, 2);
    // Empty providers stop later tests from calling into this test's destroyed list and view.
    Globali::setRowListProvider({});
    Globali::setTextureViewProvider({});
}

void TestModel::accessorsShareOnePicture()
{
    // With empty caches, the pointer comparisons below measure pictures loaded in this test only.
    BuiltinPictures::clearCaches();
    QVERIFY(marble6());
    // Two calls return the same shared pointer, so the accessor keeps one loaded picture rather
    // than loading it again.
    QVERIFY(marble6() == marble6());
    // Texture number 9 reaches the same cached picture as marble6; numbers outside 1 to 22, such
    // as 0 and 23, give a null picture.
    QVERIFY(BuiltinPictures::textureNumber(9) == marble6());
    QVERIFY(!BuiltinPictures::textureNumber(0));
    QVERIFY(!BuiltinPictures::textureNumber(23));
}

void TestModel::builtinTexturesComeFromResources()
{
    BuiltinPictures::clearCaches();
    QList<int> asked;
    // The source records every number it is asked for and returns a 1x1 picture, so the requests
    // can be checked without the real resources.
    BuiltinPictures::setSource([&asked](int number) {
        asked << number;
        return std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
    });
    const QList<Picture (*)()> all = {bita, busa, ico1, ico2, ico3, ico4, ico5, ico6, icona, notfound,
                                      cls1, cls2, cls3, cls4, cls5, marble1, marble2, marble3, marble4,
                                      marble5, marble6, marble7, marble8, patch, pyramid, rock1, rock2,
                                      rock3, rock4, wood1, wood2, wood3, forma3, forma2, forma1};
    // Each of the 35 accessors is called once on empty caches, so each adds exactly one number to
    // asked, in call order.
    for (auto accessor : all)
        QVERIFY(accessor());
    QList<int> expected;
    // 168 to 203 is 36 numbers, and leaving out 177 gives 35, one per accessor in the list above.
    for (int n = 168; n <= 203; ++n)
        if (n != 177)
            expected << n;
    QCOMPARE(asked, expected);
    // Texture numbers follow the names: 1-3 woods, 4-11 marbles, 12-16
    // concretes, 17-20 rocks, 21 patch, 22 pyramid.
    asked.clear();
    // Clearing again makes every textureNumber call reach the source, so the order of asked maps
    // texture numbers 1 to 22 to their resource numbers.
    BuiltinPictures::clearCaches();
    for (int n = 1; n <= 22; ++n)
        BuiltinPictures::textureNumber(n);
    QCOMPARE(asked, (QList<int>{198, 199, 200, 184, 185, 186, 187, 188, 189, 190, 191, 179, 180, 181, 182, 183,
                                194, 195, 196, 197, 192, 193}));
    // An empty source puts back loading from the real resources.
    BuiltinPictures::setSource({});
    BuiltinPictures::clearCaches();

    // The real resources hold every picture; textures are at least 256 square.
    for (auto accessor : all)
        QVERIFY(accessor() && !accessor()->isNull());
    for (int n = 1; n <= 22; ++n) {
        const Picture picture = BuiltinPictures::textureNumber(n);
        // The picture is dereferenced without a null check, relying on the loop above having shown
        // that every real picture loads.
        QVERIFY(picture->width() >= 256 && picture->height() >= 256);
    }
}

void TestModel::failedLoadIsRetried()
{
    BuiltinPictures::clearCaches();
    int calls = 0;
    // The first two loads return a null picture and the third a real one, so calls counts how
    // often the accessor went back to the source.
    BuiltinPictures::setSource([&calls](int) -> Picture {
        ++calls;
        return calls < 3 ? Picture() : std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
    });
    QVERIFY(!wood1());
    // A null result is not cached: the second call tries the source again.
    QVERIFY(!wood1());
    const Picture loaded = wood1();
    QVERIFY(loaded);
    QVERIFY(wood1() == loaded);
    // The fourth call reused the loaded picture, so the count stays at three.
    QCOMPARE(calls, 3);
    BuiltinPictures::setSource({});
    BuiltinPictures::clearCaches();
}

void TestModel::unreachableResourcesRaise()
{
    BuiltinPictures::clearCaches();
    // The source throws, and the exception reaches the caller of the accessor unchanged.
    BuiltinPictures::setSource([](int) -> Picture { throw NilObjectException("no resources"); });
    QVERIFY_THROWS_EXCEPTION(NilObjectException, rock2());
    BuiltinPictures::setSource({});
    // With the source put back, rock2 loads, so the failed load left nothing cached that blocks
    // it.
    QVERIFY(rock2());
}

void TestModel::fileTypesAreRegistered()
{
    // Types must be registered before registeredFileType can find them.
    FileTypes::_Initialize();
    const platform::FileType *doc = platform::registeredFileType(QStringLiteral("zellaro/texture"));
    QVERIFY(doc);
    QCOMPARE(doc->Extensions, QStringLiteral(".kq4"));
    QCOMPARE(doc->MacType, QStringLiteral("kq9c"));
    QCOMPARE(doc->MacCreator, QStringLiteral("kq9d"));
    QVERIFY(platform::registeredFileType(QStringLiteral("text")));
    QCOMPARE(platform::registeredFileType(QStringLiteral("special/any"))->MacType, QStringLiteral("????"));
    // The dialog filter is the type name followed by its extension pattern in parentheses.
    QCOMPARE(platform::dialogFilter(QStringLiteral("zellaro/texture")), QStringLiteral("zellaro/texture (*.kq4)"));
}

QTEST_GUILESS_MAIN(TestModel)
#include "tst_model.moc"
