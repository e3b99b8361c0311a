#include "cataloguefixture.h"

#include <QMainWindow>
#include <QPointer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

using namespace fixture;

// The texture window and the catalogue window have no close button, and a
// close asked by the window manager (Alt+F4, the title bar's menu) is
// refused: the request goes in through the window system as a real one does.
// The program's own close still closes them.
class TestWindowClose : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowManagerCloseIsRefused_data();
    void windowManagerCloseIsRefused();

private:
    std::unique_ptr<Session> m_session;
};

void TestWindowClose::init()
{
    m_session = std::make_unique<Session>();
    writeFile(m_session->entry("alpha.kq4"), rowsOfHeight(1, 60));
}

void TestWindowClose::cleanup()
{
    m_session.reset();
}

void TestWindowClose::windowManagerCloseIsRefused_data()
{
    QTest::addColumn<bool>("catalogue");

    QTest::newRow("texture window") << false;
    QTest::newRow("catalogue window") << true;
}

void TestWindowClose::windowManagerCloseIsRefused()
{
    QFETCH(bool, catalogue);
    m_session->openDocument(rowsOfHeight(2, 80));
    if (catalogue)
        start().esegui_cat();
    QMainWindow *window = catalogue ? static_cast<QMainWindow *>(&browser()) : &fintexture();
    const QPointer<QMainWindow> alive(window);
    QVERIFY(window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window));

    const bool accepted =
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window->windowHandle());
    settle();
    QVERIFY(alive);
    QVERIFY(window->isVisible());
    QVERIFY(!accepted);

    QVERIFY(window->close());
    settle();
    QVERIFY(!alive);
}

QTEST_MAIN(TestWindowClose)
#include "tst_windowclose.moc"
