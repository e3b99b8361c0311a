/*
 * Tests the desktop test window and its tiling: tilePositions gives the offsets where copies of
 * the picture start along one axis, tile fills a target with copies laid from the top-left corner,
 * and the window that wintest() builds covers the fake screen with copies of Globali::disegno.
 * coordinatePicture makes fixtures whose pixels identify their own position, and firstMismatch
 * checks a whole target against the repeated picture. Every pixel is compared, so a shifted or cut
 * copy is caught. cleanup destroys the window, runs pending deletions and drops the rendering, so
 * each test sets its own screen and picture before calling wintest().
 */
#include "editor/wintest.h"

#include "core/globali.h"
#include "fakeservices.h"

#include <QtTest>
#include <climits>

namespace {

// A picture whose every pixel encodes its own coordinates, so a pixel of
// the tiling tells which part of the picture landed there.
QImage coordinatePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return image;
}

// The first pixel where the target differs from copies of the picture laid
// from the top-left corner; none when it matches everywhere.
std::optional<QPoint> firstMismatch(const QImage &target, const QImage &picture)
{
    // Converting both to RGB32 lets pixels be compared as raw QRgb values whatever format the
    // target was made in.
    const QImage shown = target.convertToFormat(QImage::Format_RGB32);
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        // The modulo picks the picture pixel a copy puts at each target pixel: with a 3 by 2
        // picture, target pixel 7,5 must equal picture pixel 1,1.
        const auto *sourceLine = reinterpret_cast<const QRgb *>(source.constScanLine(y % source.height()));
        for (int x = 0; x < shown.width(); ++x)
            if (line[x] != sourceLine[x % source.width()])
                return QPoint(x, y);
    }
    // Also the result for a target with no pixels.
    return std::nullopt;
}

void flushClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The tiling arithmetic, the tiling itself on small fixtures, and the window
// over a scripted screen.
class TestWintest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void positions_data();
    void positions();
    void tiling_data();
    void tiling();
    void windowCoversTheScreen_data();
    void windowCoversTheScreen();
    void withoutPictureNothingIsTiled_data();
    void withoutPictureNothingIsTiled();
    void clickCloses_data();
    void clickCloses();
    void keys_data();
    void keys();
    void nextTestTilesTheNewRendering();

private:
    FakeServices m_services;
};

void TestWintest::initTestCase()
{
    Globali::initialise();
}

void TestWintest::cleanup()
{
    wintestInstance().destroy();
    flushClosedWindows();
    // Dropped so no test tiles a picture left over from an earlier one.
    Globali::disegno.reset();
}

void TestWintest::positions_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("window");
    QTest::addColumn<QList<int>>("expected");
    // The rows follow one rule: multiples of the picture size from 0 up to and including the
    // window size; 300 in 1024 stops at 900 because 1200 > 1024, while 300 in 1200 keeps 1200, a
    // copy starting right at the edge.
    QTest::newRow("300 across 1024") << 300 << 1024 << QList<int>{0, 300, 600, 900};
    QTest::newRow("200 down 768") << 200 << 768 << QList<int>{0, 200, 400, 600};
    QTest::newRow("exact multiple: last wholly outside") << 300 << 1200 << QList<int>{0, 300, 600, 900, 1200};
    QTest::newRow("larger than the window") << 2000 << 1024 << QList<int>{0};
    QTest::newRow("as large as the window") << 1024 << 1024 << QList<int>{0, 1024};
    QTest::newRow("one pixel") << 1 << 3 << QList<int>{0, 1, 2, 3};
    // A zero or negative size yields no positions at all.
    QTest::newRow("no extent") << 0 << 1024 << QList<int>{};
    QTest::newRow("negative extent") << -5 << 1024 << QList<int>{};
    QTest::newRow("empty window") << 1 << 0 << QList<int>{0};
    // The step past the last position must not wrap around.
    QTest::newRow("at the integer limit") << INT_MAX << INT_MAX << QList<int>{0, INT_MAX};
}

void TestWintest::positions()
{
    QFETCH(int, picture);
    QFETCH(int, window);
    QFETCH(QList<int>, expected);
    QCOMPARE(Wintest::tilePositions(picture, window), expected);
}

void TestWintest::tiling_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("target");
    QTest::newRow("cut at both edges") << QSize(3, 2) << QSize(10, 7);
    QTest::newRow("exact multiple") << QSize(5, 5) << QSize(10, 10);
    // Only the top-left part of a single copy fits in the target.
    QTest::newRow("larger than the target") << QSize(20, 30) << QSize(8, 9);
    QTest::newRow("wider, lower") << QSize(20, 3) << QSize(8, 10);
    QTest::newRow("screen of copies") << QSize(300, 200) << QSize(1024, 768);
    QTest::newRow("one pixel over a screen") << QSize(1, 1) << QSize(1024, 768);
}

void TestWintest::tiling()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, target);
    const QImage source = coordinatePicture(picture.width(), picture.height());
    // The target is made separately, so tile must fill it without changing its size.
    const Picture made = platform::newPicture(target.width(), target.height());
    QVERIFY(made);
    Wintest::tile(*made, source);
    QCOMPARE(made->size(), target);
    QCOMPARE(firstMismatch(*made, source), std::nullopt);
}

void TestWintest::windowCoversTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("1024 x 768, 300 x 200 copies") << QSize(1024, 768) << QSize(300, 200);
    QTest::newRow("1200 x 800, exact multiple") << QSize(1200, 800) << QSize(300, 200);
    QTest::newRow("picture larger than the screen") << QSize(640, 480) << QSize(700, 500);
}

void TestWintest::windowCoversTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, picture);
    m_services.screen = screen;
    const QImage source = coordinatePicture(picture.width(), picture.height());
    Globali::disegno = std::make_shared<QImage>(source);
    // A second handle to the same image, used below to check that the window neither replaced nor
    // changed the rendering.
    const Picture rendered = Globali::disegno;

    Wintest &w = wintest();
    QVERIFY(w.isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("Untitled"));
    // The window takes its size from the fake screen, not from the picture.
    QCOMPARE(w.geometry(), QRect(QPoint(0, 0), screen));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w.windowModality(), Qt::ApplicationModal);
    QVERIFY(!w.menuWidget());
    QVERIFY(w.backdrop());
    QCOMPARE(w.backdrop()->size(), screen);
    QCOMPARE(w.backdrop()->depth(), 32);
    // Each test row leaves copies cut at the right or bottom edge, or a single clipped copy when
    // the picture is larger than the screen.
    QCOMPARE(firstMismatch(*w.backdrop(), source), std::nullopt);
    // The rendered picture is only read.
    QCOMPARE(Globali::disegno.get(), rendered.get());
    QCOMPARE(*Globali::disegno, source);
}

void TestWintest::withoutPictureNothingIsTiled_data()
{
    QTest::addColumn<Picture>("rendered");
    // A null pointer and a null image both count as no rendering.
    QTest::newRow("none") << Picture();
    QTest::newRow("empty picture") << std::make_shared<QImage>();
}

void TestWintest::withoutPictureNothingIsTiled()
{
    QFETCH(Picture, rendered);
    m_services.screen = QSize(320, 200);
    Globali::disegno = rendered;
    Wintest &w = wintest();
    QVERIFY(w.isVisible());
    QVERIFY(w.backdrop());
    QCOMPARE(w.backdrop()->size(), QSize(320, 200));
    // Made in the backdrop's own format, so any difference found is in the pixels.
    QImage blank(320, 200, w.backdrop()->format());
    blank.fill(Qt::white);
    QCOMPARE(*w.backdrop(), blank);
    // Closing by a click still works when nothing was tiled.
    QTest::mouseClick(w.centralWidget(), Qt::LeftButton);
    flushClosedWindows();
    QVERIFY(!wintestInstance().exists());
}

void TestWintest::clickCloses_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("left, top-left corner") << Qt::LeftButton << QPoint(0, 0);
    QTest::newRow("right, middle") << Qt::RightButton << QPoint(400, 300);
    // 799,599 is the last pixel of the 800 by 600 screen.
    QTest::newRow("middle, bottom-right corner") << Qt::MiddleButton << QPoint(799, 599);
}

void TestWintest::clickCloses()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, at);
    m_services.screen = QSize(800, 600);
    Globali::disegno = std::make_shared<QImage>(coordinatePicture(30, 20));
    const Picture rendered = Globali::disegno;
    Wintest &w = wintest();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The pointer is moved first, so the click lands on a window already under the pointer; every
    // button tried closes it.
    QTest::mouseMove(w.centralWidget(), at);
    QVERIFY(w.isVisible());
    QTest::mouseClick(w.centralWidget(), button, {}, at);
    QVERIFY(!w.isVisible());
    flushClosedWindows();
    QVERIFY(!wintestInstance().exists());
    // Closing leaves the rendering the same shared image.
    QCOMPARE(Globali::disegno.get(), rendered.get());
}

// The window covers the screen, so a keyboard user needs Escape to leave;
// other keys leave the test shown.
void TestWintest::keys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Escape") << Qt::Key_Escape << true;
    QTest::newRow("Return") << Qt::Key_Return << false;
    QTest::newRow("Space") << Qt::Key_Space << false;
    QTest::newRow("a letter") << Qt::Key_Q << false;
}

void TestWintest::keys()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, closes);
    m_services.screen = QSize(640, 480);
    Globali::disegno = std::make_shared<QImage>(coordinatePicture(30, 20));
    const Picture rendered = Globali::disegno;
    Wintest &w = wintest();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Sent to the window itself rather than to a focused child.
    QTest::keyClick(&w, key);
    flushClosedWindows();
    QCOMPARE(wintestInstance().exists(), !closes);
    QCOMPARE(Globali::disegno.get(), rendered.get());
}

void TestWintest::nextTestTilesTheNewRendering()
{
    m_services.screen = QSize(200, 100);
    Globali::disegno = std::make_shared<QImage>(coordinatePicture(30, 20));
    // The first window is closed and deleted, so the next wintest() call builds a new one.
    QTest::mouseClick(wintest().centralWidget(), Qt::LeftButton);
    flushClosedWindows();

    // Mirroring gives pixels that no unflipped copy would match, and 7 by 11 does not divide the
    // new screen: 150 = 21 × 7 + 3 and 90 = 8 × 11 + 2, so copies are cut at both edges.
    const QImage changed = coordinatePicture(7, 11).mirrored(true, false);
    Globali::disegno = std::make_shared<QImage>(changed);
    m_services.screen = QSize(150, 90);
    Wintest &w = wintest();
    // The size follows the new 150 by 90 screen, not the earlier 200 by 100.
    QCOMPARE(w.backdrop()->size(), QSize(150, 90));
    QCOMPARE(firstMismatch(*w.backdrop(), changed), std::nullopt);
}

QTEST_MAIN(TestWintest)
#include "tst_wintest.moc"
