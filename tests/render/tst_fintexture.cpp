/*
 * Tests the texture window through the renderer. It must be created visible, with a title and a
 * fixed size, with a minimise button but no close or maximise button. After Globali::visualizza it
 * must show Globali::disegno pixel for pixel, upright or rotated, and an empty row list must hide
 * it while keeping its title, size and picture. A picture under 64 by 64 must sit at the top left
 * of a client area held at that minimum. initTestCase installs providers for m_list and the real
 * window, and init resets Globali and destroys the window before each test.
 */
#include "core/renderer.h"
#include "documentfixture.h"
#include "editor/fintexture.h"
#include "fakeservices.h"

#include <QtTest>

namespace {
// At zoom 1 the tests expect this document to show 456 by 184 pixels, with 50% in the title.
const std::vector<Globali::Row> kExample = {fixture::row(4, 240, 400, 300, 200, 25),
                                            fixture::row(9, 120, 100, 160, 140, 50)};
} // namespace

class TestFintexture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void createdVisibleAsDesigned();
    void redrawShowsThePictureOneToOne_data();
    void redrawShowsThePictureOneToOne();
    void emptyDocumentHidesTheWindow();
    void smallPictureKeepsTheMinimum_data();
    void smallPictureKeepsTheMinimum();

private:
    // Created in initTestCase and deleted in cleanupTestCase, so it lasts across every test.
    FakeServices *m_services = nullptr;
    PlainRowList m_list;
};

void TestFintexture::initTestCase()
{
    m_services = new FakeServices;
    Globali::setRowListProvider([this]() -> RowList & { return m_list; });
    // The provider hands out the real window, so Globali::visualizza drives fintexture.
    Globali::setTextureViewProvider([]() -> TextureView & { return fintexture(); });
}

void TestFintexture::init()
{
    Globali::initialise();
    Globali::zoom = 1;
    Globali::nometexture = QStringLiteral("Texture");
    fintextureInstance().destroy();
}

void TestFintexture::cleanupTestCase()
{
    // The window is destroyed before the providers that hand it out are cleared.
    fintextureInstance().destroy();
    Globali::setRowListProvider({});
    Globali::setTextureViewProvider({});
    delete m_services;
}

void TestFintexture::createdVisibleAsDesigned()
{
    Fintexture &window = fintexture();
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Texture"));
    QVERIFY(!window.backdrop());
    QVERIFY(window.menuBar());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    // Not resizable by the user.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    // Repeated calls return the same window.
    QVERIFY(&fintexture() == &window);
}

void TestFintexture::redrawShowsThePictureOneToOne_data()
{
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");

    // Rotation swaps the width and height, both in the title and in the client size.
    QTest::newRow("upright") << false << QStringLiteral("Texture  (50%) - 456x184 pixels") << QSize(456, 184);
    QTest::newRow("rotated") << true << QStringLiteral("Texture  (50%) - 184x456 pixels") << QSize(184, 456);
}

void TestFintexture::redrawShowsThePictureOneToOne()
{
    QFETCH(bool, rotated);
    QFETCH(QSize, size);
    fixture::load(kExample, &m_list);
    Globali::ruotato = rotated;
    // Hiding first means the visibility check below proves that visualizza showed the window
    // again.
    fintexture().hide();

    Globali::visualizza(true);

    Fintexture &window = fintexture();
    QVERIFY(window.isVisible());
    QTEST(window.windowTitle(), "title");
    QVERIFY(window.backdrop() == Globali::disegno);
    // The window reaches its new size only later, so the test waits for the central widget before
    // comparing.
    QVERIFY(QTest::qWaitFor([&window, size] { return window.centralWidget()->size() == size; }));
    QCOMPARE(window.clientSize(), size);
    // The central widget ends at the window's last row, so nothing is laid out beneath it.
    QCOMPARE(window.centralWidget()->geometry().bottom(), window.height() - 1);

    const QImage shown = window.centralWidget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown.size(), size);
    // Both sides are converted to ARGB32, so only pixel values are compared, not formats.
    QCOMPARE(shown, Globali::disegno->convertToFormat(QImage::Format_ARGB32));
}

void TestFintexture::emptyDocumentHidesTheWindow()
{
    fixture::load(kExample, &m_list);
    Globali::visualizza(true);
    const QString title = fintexture().windowTitle();
    // With no lines in the list the document renders as empty, although Globali::dati still holds
    // both rows.
    m_list.removeAll();
    Globali::visualizza(true);
    QVERIFY(!fintexture().isVisible());
    // Hidden, it keeps its title, size and picture until the next rendering.
    QCOMPARE(fintexture().windowTitle(), title);
    QVERIFY(fintexture().backdrop() == Globali::disegno);
    // 456 by 184 is what kExample produced before the window was hidden.
    QCOMPARE(fintexture().clientSize(), QSize(456, 184));

    // A single row of 100s brings the window back at 303 by 101.
    fixture::load({fixture::row(1, 100, 100, 100, 100, 0)}, &m_list);
    Globali::visualizza(true);
    QVERIFY(fintexture().isVisible());
    QCOMPARE(fintexture().clientSize(), QSize(303, 101));
}

void TestFintexture::smallPictureKeepsTheMinimum_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("client");

    // Each dimension of the client is the larger of the picture's and 64: 300 by 11 gives 300 by
    // 64.
    QTest::newRow("both below") << QSize(33, 11) << QSize(64, 64);
    QTest::newRow("wide and low") << QSize(300, 11) << QSize(300, 64);
    QTest::newRow("narrow and tall") << QSize(20, 150) << QSize(64, 150);
    QTest::newRow("exactly the minimum") << QSize(64, 64) << QSize(64, 64);
}

// The design's 64 by 64 holds after any rendering: the picture stands at the
// top left and the rest of the client area shows the window's background.
void TestFintexture::smallPictureKeepsTheMinimum()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, client);
    Fintexture &window = fintexture();
    // The window must be exposed before its starting 64 by 64 area is checked.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.centralWidget()->size(), QSize(64, 64));

    const Picture shown = platform::newPicture(picture.width(), picture.height());
    shown->fill(qRgb(200, 30, 40));
    // The test drives the window through TextureView, the interface the renderer uses.
    TextureView &view = window;
    view.showView();
    view.setViewWidth(picture.width());
    view.setViewHeight(picture.height());
    view.setViewBackdrop(shown);

    QVERIFY(QTest::qWaitFor([&window, client] { return window.centralWidget()->size() == client; }));
    // clientSize reports the picture's size even where the central widget is held larger.
    QCOMPARE(window.clientSize(), picture);
    QCOMPARE(window.minimumSize(), window.maximumSize());
    const QImage area = window.centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = window.palette().color(QPalette::Window).rgb();
    QCOMPARE(area.copy(QRect(QPoint(0, 0), picture)), shown->convertToFormat(QImage::Format_RGB32));
    // The bottom-right pixel shows the window's background exactly when the client is larger than
    // the picture. In the exactly-the-minimum row it is the picture's red instead.
    QCOMPARE(area.pixel(client.width() - 1, client.height() - 1) == background, client != picture);
}

QTEST_MAIN(TestFintexture)
#include "tst_fintexture.moc"
