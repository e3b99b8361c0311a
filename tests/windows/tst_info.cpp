/*
 * Tests the about box that info() returns: its fixed layout, colours and fonts, the credit line
 * underlined under the pointer, link clicks recorded by the fake services, OK closing it and
 * showing the main control window again, the keys that press OK, and a fresh box after closing.
 * initTestCase builds the globals and the main control window once. init resets the recorded
 * addresses and the screen size before each test. cleanup destroys the box and runs pending
 * deletions, so every test that calls info() gets a newly built box.
 */
#include "shell/info.h"

#include "core/builtinpictures.h"
#include "core/globali.h"
#include "editor/controls.h"
#include "editor/start.h"
#include "fakeservices.h"
#include "shell/menubar.h"
#include "windowframe.h"

#include <QMenuBar>
#include <QtTest>

namespace {

void flushClosedWindows()
{
    // Runs pending deleteLater deletions now, without an event loop turn, so a box that closed
    // itself is really gone before infoInstance().exists() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The about box over the real main control window and a scripted desktop
// that records the addresses it is asked to open.
class TestInfo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void window();
    void texts_data();
    void texts();
    void creditUnderlinedWhileHovered();
    void links_data();
    void links();
    void okClosesAndShowsTheControlWindow_data();
    void okClosesAndShowsTheControlWindow();
    void keysPressOk_data();
    void keysPressOk();
    void reopenedFresh();

private:
    // Shared by all tests: urls collects each address the box asks to open, and screen is the size
    // the box is placed within.
    FakeServices m_services;
};

void TestInfo::initTestCase()
{
    Globali::initialise();
    // Built once here; later tests hide it to prove that OK shows it again.
    start();
}

void TestInfo::init()
{
    // Cleared so each test compares only the addresses its own clicks produced.
    m_services.urls.clear();
    m_services.screen = QSize(1024, 768);
}

void TestInfo::cleanup()
{
    // Destroying before the next test lets reopenedFresh and every other test start from a box
    // built anew rather than one left hovered or hidden.
    infoInstance().destroy();
    flushClosedWindows();
}

void TestInfo::window()
{
    Info &w = info();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Zellaro info"));
    QCOMPARE(w.centralWidget()->size(), QSize(260, 152));
    QCOMPARE(w.windowModality(), Qt::ApplicationModal);
    verifyFixedFrame(w, Qt::Dialog, false);
    // verifyFixedFrame reports failures through QVERIFY inside a helper, which returns only from
    // the helper, so this stops the test after such a failure.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(w.centralWidget()->autoFillBackground());
    QCOMPARE(w.centralWidget()->palette().color(QPalette::Window), QColor(255, 200, 236));
    // Placed on the main screen.
    QVERIFY(QRect(QPoint(0, 0), m_services.screen).contains(w.geometry()));

    QCOMPARE(w.PushButton1->geometry(), QRect(81, 124, 100, 20));
    QCOMPARE(w.PushButton1->caption(), QStringLiteral("OK"));
    QVERIFY(w.PushButton1->isDefault());
    // 98 + 64 + 98 = 260, so the icon is centred across the 260-pixel-wide content.
    QCOMPARE(w.Canvas1->geometry(), QRect(98, 48, 64, 64));
    QVERIFY(w.Canvas1->backdrop());
    QCOMPARE(w.Canvas1->backdrop().get(), icona().get());
    QCOMPARE(w.Canvas1->focusPolicy(), Qt::NoFocus);

    // findChildren lists direct children in the order they were added, so this compares both which
    // controls exist and their creation order.
    QWidget *const created[] = {w.PushButton1, w.StaticText1, w.StaticText2, w.Canvas1};
    QCOMPARE(w.centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly),
             QList<QWidget *>(std::begin(created), std::end(created)));
    for (const QWidget *control : created) {
        QVERIFY(control->isVisible());
        QVERIFY(control->isEnabled());
        QVERIFY(controls::helpTag(control).isEmpty());
    }
    QCOMPARE(w.PushButton1->font().family(), QStringLiteral("Arial"));
    QCOMPARE(w.PushButton1->font().pixelSize(), 12);
    QVERIFY(w.PushButton1->font().bold());
}

void TestInfo::texts_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("version") << 1 << QRect(0, 6, 260, 16) << QColor(0, 127, 0)
                             << "Zellaro - v1.50 (Universal Binary)";
    QTest::newRow("credit") << 2 << QRect(22, 24, 220, 16) << QColor(0, 0, 127) << "by the Zellaro team";
}

void TestInfo::texts()
{
    QFETCH(int, line);
    QFETCH(QRect, place);
    QFETCH(QColor, color);
    QFETCH(QString, text);
    // Row 1 checks StaticText1 and row 2 checks StaticText2.
    const controls::StaticText *label = line == 1 ? info().StaticText1 : info().StaticText2;
    QCOMPARE(label->geometry(), place);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->textColor(), color);
    QVERIFY(label->alignment() & Qt::AlignHCenter);
    QVERIFY(!label->isMultiline());
    QCOMPARE(label->font().pixelSize(), 12);
    QVERIFY(label->font().bold());
    QVERIFY(!label->font().underline());
    // One line that fits its place.
    QVERIFY(label->fontMetrics().horizontalAdvance(text) <= place.width());
    QVERIFY(label->fontMetrics().height() <= place.height());
}

void TestInfo::creditUnderlinedWhileHovered()
{
    Info &w = info();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // 130,90 lies inside the icon's area (98..162 across, 48..112 down), away from both labels, so
    // the pointer starts off the credit line.
    QTest::mouseMove(w.centralWidget(), QPoint(130, 90));
    QVERIFY(!w.StaticText2->font().underline());
    // 110,8 lies inside the credit line's 220 by 16 area; QTRY_VERIFY waits because the underline
    // follows the enter event rather than the move call itself.
    QTest::mouseMove(w.StaticText2, QPoint(110, 8));
    QTRY_VERIFY(w.StaticText2->font().underline());
    QTest::mouseMove(w.centralWidget(), QPoint(130, 90));
    QTRY_VERIFY(!w.StaticText2->font().underline());
    // Only the credit line reacts.
    QTest::mouseMove(w.StaticText1, QPoint(130, 8));
    QVERIFY(!w.StaticText2->font().underline());
    QVERIFY(!w.StaticText1->font().underline());
}

void TestInfo::links_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("url");
    QTest::newRow("credit line") << "StaticText2" << "mailto:zellaro@example.org";
    QTest::newRow("icon") << "Canvas1" << "https://zellaro.example.org";
}

void TestInfo::links()
{
    QFETCH(QString, control);
    QFETCH(QString, url);
    Info &w = info();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The cast gives both branches of the conditional one pointer type.
    QWidget *target = control == "Canvas1" ? static_cast<QWidget *>(w.Canvas1) : w.StaticText2;
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(m_services.urls, QStringList{url});
    // The box stays open.
    flushClosedWindows();
    QVERIFY(infoInstance().exists());
    QVERIFY(w.isVisible());
    // Clicking the version line must add no address, so the list still holds the single one.
    QTest::mouseClick(w.StaticText1, Qt::LeftButton);
    QCOMPARE(m_services.urls, QStringList{url});
}

void TestInfo::okClosesAndShowsTheControlWindow_data()
{
    QTest::addColumn<bool>("controlMode");
    QTest::newRow("control mode") << true;
    QTest::newRow("catalogue mode") << false;
}

void TestInfo::okClosesAndShowsTheControlWindow()
{
    QFETCH(bool, controlMode);
    // Both modes are tried, and OK must leave the mode flag as it was.
    Globali::controllo = controlMode;
    // Hidden first, so seeing it visible afterwards proves OK showed it.
    start().hide();
    Info &w = info();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    flushClosedWindows();
    QVERIFY(!infoInstance().exists());
    QVERIFY(start().isVisible());
    QCOMPARE(Globali::controllo, controlMode);
    QVERIFY(m_services.urls.isEmpty());
}

// Typed where the focus is, on OK; OK is the box's only answer, so Escape
// gives it too.
void TestInfo::keysPressOk_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Return") << Qt::Key_Return << true;
    QTest::newRow("keypad Enter") << Qt::Key_Enter << true;
    QTest::newRow("Escape") << Qt::Key_Escape << true;
    QTest::newRow("a letter") << Qt::Key_Q << false;
}

void TestInfo::keysPressOk()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, closes);
    start().hide();
    Info &w = info();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    // Activation gives focus to OK asynchronously, so this waits for it.
    QTRY_COMPARE(QApplication::focusWidget(), w.PushButton1);
    QTest::keyClick(QApplication::focusWidget(), key);
    flushClosedWindows();
    QCOMPARE(infoInstance().exists(), !closes);
    // The main window was hidden at the start, so it is visible again only when the key closed the
    // box.
    QCOMPARE(start().isVisible(), closes);
}

void TestInfo::reopenedFresh()
{
    Info &first = info();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    // Underlining the first box makes the check on the second box show that hover state is not
    // carried over.
    QTest::mouseMove(first.StaticText2, QPoint(110, 8));
    QTRY_VERIFY(first.StaticText2->font().underline());
    QTest::mouseClick(first.PushButton1, Qt::LeftButton);
    flushClosedWindows();
    QVERIFY(!infoInstance().exists());

    Info &second = info();
    // No wait for exposure is needed: info() shows the box by itself.
    QVERIFY(second.isVisible());
    QVERIFY(!second.StaticText2->font().underline());
    QCOMPARE(second.Canvas1->backdrop().get(), icona().get());
}

QTEST_MAIN(TestInfo)
#include "tst_info.moc"
