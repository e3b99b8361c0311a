#include "editor/controls.h"
#include "shell/menubar.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QProcess>
#include <QTest>
#include <QWindow>

namespace {

// Tells when Ctrl comes up in a window: xdotool lets the keys of a chord go
// in reverse order, so nothing more of the chord arrives after it.
class CtrlRelease : public QObject {
public:
    explicit CtrlRelease(QWindow *window) { window->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Control)
            seen = true;
        return false;
    }
    bool seen = false;
};

} // namespace

// The menu shortcuts typed on a real keyboard of an X server (xdotool types
// through the server's own keymap, pressing Shift where the layout needs it),
// so the keys arrive as the platform reports them, not as Qt would name them.
class TestKeyboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void typed_data();
    void typed();

private:
    QMainWindow m_window;
    controls::EditField *m_field = nullptr;
};

void TestKeyboard::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (DISPLAY is not set): run the tests under xvfb-run");
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QFAIL("the display is set, but Qt did not reach its X server");
    MenuBar1::get().attachTo(&m_window);
    m_field = new controls::EditField(&m_window);
    m_window.setCentralWidget(m_field);
    m_window.resize(200, 100);
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
}

void TestKeyboard::typed_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("inField");
    QTest::newRow("Ctrl and plus, typed as Shift+=")
        << QStringLiteral("ctrl+plus") << QStringLiteral("TextureAddRow") << false;
    QTest::newRow("Ctrl and the keypad's plus")
        << QStringLiteral("ctrl+KP_Add") << QStringLiteral("TextureAddRow") << false;
    QTest::newRow("Ctrl and equals") << QStringLiteral("ctrl+equal") << QStringLiteral("TextureDuplicateRow") << false;
    QTest::newRow("Ctrl and minus") << QStringLiteral("ctrl+minus") << QStringLiteral("TextureDeleteRow") << false;
    QTest::newRow("Ctrl and the keypad's minus") << QStringLiteral("ctrl+KP_Subtract")
                                                 << QStringLiteral("TextureDeleteRow") << false;
    QTest::newRow("Ctrl+E") << QStringLiteral("ctrl+e") << QStringLiteral("FileImportfolder") << false;
    QTest::newRow("Ctrl+1") << QStringLiteral("ctrl+1") << QStringLiteral("TextureZoomin") << false;
    // A field keeps Ctrl+Z for its own typing only.
    QTest::newRow("Ctrl+Z in a field with nothing typed") << QStringLiteral("ctrl+z") << QStringLiteral("EditUndo")
                                                          << true;
    QTest::newRow("Ctrl+S in a field") << QStringLiteral("ctrl+s") << QStringLiteral("FileSave") << true;
}

void TestKeyboard::typed()
{
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(bool, inField);
    m_field->setText(QStringLiteral("12"));
    m_field->setFocusPolicy(inField ? Qt::StrongFocus : Qt::NoFocus);
    if (inField)
        m_field->setFocus();
    else
        m_field->clearFocus();

    QStringList triggered;
    QObject listening; // its end disconnects, however the test ends
    for (QAction *action : MenuBar1::get().entries()) {
        connect(action, &QAction::triggered, &listening, [&triggered, action] { triggered << action->objectName(); });
    }
    const QString window = QString::number(m_window.winId());
    CtrlRelease released(m_window.windowHandle());
    // Another program may take the focus meanwhile; type again until the
    // window has it when the keys arrive.
    for (int attempt = 0; attempt < 5 && triggered.isEmpty(); ++attempt) {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"windowfocus", "--sync", window}), 0);
        QTRY_VERIFY(m_window.isActiveWindow());
        QCOMPARE(m_field->hasFocus(), inField);
        released.seen = false;
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"key", "--clearmodifiers", keys}), 0);
        if (QTest::qWaitFor([&triggered] { return !triggered.isEmpty(); }, 2000))
            break;
    }
    QVERIFY2(!triggered.isEmpty(), "the keys reached no command");
    // The whole chord has arrived, so no second command can still follow.
    QTRY_VERIFY(released.seen);
    QCOMPARE(triggered, QStringList{expected});
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
