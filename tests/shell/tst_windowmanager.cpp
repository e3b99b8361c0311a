#include "catalogue/modbrowser.h"
#include "core/filetypes.h"
#include "core/globali.h"
#include "editor/start.h"
#include "editor/wintest.h"
#include "fakeservices.h"
#include "platform/services.h"
#include "shell/info.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Answers the real desktop's question on the X server, from within its own
// event loop: once the box is on the screen it is activated, and the keys
// are typed into it (or, for "click", its Yes button is clicked), again
// should the box still stand two seconds later. After five tries it is
// closed and gaveUp set, so that a lost answer fails instead of hanging.
class XAnswer : public QObject {
public:
    explicit XAnswer(const QString &keys) : m_keys(keys)
    {
        m_poll.callOnTimeout(this, &XAnswer::poll);
        m_poll.start(50);
        m_xdotool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    // Stopped half way, xdotool could leave Alt held for the next test.
    ~XAnswer() override { m_xdotool.waitForFinished(); }

    bool gaveUp = false;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed()
            || m_xdotool.state() != QProcess::NotRunning || (m_tried.isValid() && m_tried.elapsed() < 2000))
            return;
        if (m_tries == 5) {
            gaveUp = true;
            box->done(-1);
            return;
        }
        ++m_tries;
        m_tried.start();
        const QString id = QString::number(box->winId());
        QStringList arguments{"windowactivate", "--sync", id};
        if (m_keys == QLatin1String("click")) {
            const QAbstractButton *button = box->button(QMessageBox::Yes);
            const QPoint yes = button->mapTo(box, button->rect().center());
            arguments << "mousemove" << "--window" << id << "--sync" << QString::number(yes.x())
                      << QString::number(yes.y()) << "click" << "1";
        } else {
            arguments << "key" << "--clearmodifiers" << m_keys;
        }
        m_xdotool.start(QStringLiteral("xdotool"), arguments);
    }

    QString m_keys;
    QTimer m_poll;
    QProcess m_xdotool;
    QElapsedTimer m_tried;
    int m_tries = 0;
};

} // namespace

// Windows closed the way a window manager closes them (openbox on the test's
// X server): the user's Alt+F4 reaches the program as the platform's own
// close request, not as a close the program asked for. And the real
// desktop's yes/no question, answered there with the X keyboard and mouse.
class TestWindowManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aboutBoxClosesAsOk();
    void tilingTestEndsWithEscape();
    void questionAnswered_data();
    void questionAnswered();

private:
    static bool closeByWindowManager(QWidget &window);
    FakeServices m_services;
    QProcess m_openbox;
};

void TestWindowManager::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (DISPLAY is not set): run the tests under xvfb-run");
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QFAIL("the display is set, but Qt did not reach its X server");
    Globali::initialise();
    modbrowser::initialise();
    FileTypes::_Initialize();

    m_openbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_openbox.start(QStringLiteral("openbox"), {});
    QVERIFY2(m_openbox.waitForStarted(), "openbox is needed: tools/deps.sh installs it");
    // Ready once it has framed a window of ours. Its name on the root window
    // comes early in a start that can take many seconds on a loaded machine,
    // and a window shown and hidden again before it gets to the request is
    // never managed; so the probe is shown once and given time.
    QWidget probe;
    probe.resize(40, 40);
    probe.show();
    const QString id = QString::number(probe.winId());
    const bool framed = QTest::qWaitFor(
        [&id] {
            QProcess xwininfo;
            xwininfo.start(QStringLiteral("xwininfo"), {"-children", "-id", id});
            xwininfo.waitForFinished(5000);
            static const QRegularExpression parent(QStringLiteral("^\\s*Parent window id: (.*)$"),
                                                   QRegularExpression::MultilineOption);
            const QRegularExpressionMatch line = parent.match(QString::fromUtf8(xwininfo.readAllStandardOutput()));
            return line.hasMatch() && !line.captured(1).contains(QLatin1String("(the root window)"));
        },
        60000);
    QVERIFY2(framed, "openbox did not take the display");
}

void TestWindowManager::cleanupTestCase()
{
    if (infoInstance().exists())
        infoInstance().destroy();
    if (wintestInstance().exists())
        wintestInstance().destroy();
    m_openbox.terminate();
    if (!m_openbox.waitForFinished(5000))
        m_openbox.kill();
}

// Alt+F4 typed into the window, again should it not have had the focus.
bool TestWindowManager::closeByWindowManager(QWidget &window)
{
    const QString id = QString::number(window.winId());
    QPointer<QWidget> watched(&window);
    for (int attempt = 0; attempt < 5; ++attempt) {
        QProcess::execute(QStringLiteral("xdotool"), {"windowactivate", "--sync", id});
        QProcess::execute(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "alt+F4"});
        if (QTest::qWaitFor([&watched] { return !watched || !watched->isVisible(); }, 2000))
            return true;
    }
    return false;
}

void TestWindowManager::aboutBoxClosesAsOk()
{
    start().hide();
    Info &box = info();
    QVERIFY(QTest::qWaitForWindowExposed(&box, 20000));

    QVERIFY2(closeByWindowManager(box), "the about box stayed");
    QTRY_VERIFY(!infoInstance().exists());
    // As OK: the palette comes back.
    QVERIFY(start().isVisible());
    // And the next About builds a fresh box.
    QVERIFY(QTest::qWaitForWindowExposed(&info(), 20000));
    info().PushButton1_Action();
    QTRY_VERIFY(!infoInstance().exists());
}

// The tiling test covers the screen without a frame; the window manager must
// still hand it the keyboard, so that Escape typed on the X keyboard, with no
// click first, ends it.
void TestWindowManager::tilingTestEndsWithEscape()
{
    m_services.screen = QSize(1280, 1024);
    Globali::disegno = std::make_shared<QImage>(32, 24, QImage::Format_RGB32);
    Globali::disegno->fill(Qt::darkCyan);
    Wintest &test = wintest();
    QVERIFY(QTest::qWaitForWindowExposed(&test, 20000));
    QTRY_VERIFY_WITH_TIMEOUT(test.isActiveWindow(), 20000);

    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "Escape"}), 0);
    QTRY_VERIFY(!wintestInstance().exists());
    Globali::disegno.reset();
}

void TestWindowManager::questionAnswered_data()
{
    QTest::addColumn<QString>("keys"); // "click": a click on Yes
    QTest::addColumn<bool>("yes");
    QTest::newRow("Return takes No, the default") << "Return" << false;
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("closed by the window manager") << "alt+F4" << false;
    QTest::newRow("Yes by its key") << "alt+y" << true;
    QTest::newRow("a click on Yes") << "click" << true;
}

// The real desktop's question, which the catalogue asks before it deletes an
// entry with its kept copy: Return typed without a look at the box, Escape or
// the window manager's close keep both; only Yes itself answers yes.
void TestWindowManager::questionAnswered()
{
    QFETCH(QString, keys);
    QFETCH(bool, yes);
    platform::QtServices desktop;
    XAnswer answer(keys);
    const bool answered = desktop.confirm(QStringLiteral("Delete both?"));
    QVERIFY2(!answer.gaveUp, "the question did not take the answer");
    QCOMPARE(answered, yes);
}

QTEST_MAIN(TestWindowManager)
#include "tst_windowmanager.moc"
