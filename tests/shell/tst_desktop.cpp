/*
 * Runs copies of the program's executable as a desktop user would and watches them through the X
 * server. `windowsOf` lists a process's windows with xdotool and xwininfo, and `waitForWindow`
 * polls it until a viewable window of a given title shows. `quit` and `dismissMessage` type keys
 * into windows with xdotool. Each test installs the executable into a temporary folder, prepares
 * preferences, snapshots, lock file or documents, then starts one or two processes. It then checks
 * titles, geometry, exit codes and the files left behind. A second start must hand its document to
 * the running copy and end with 0; a start that can do neither must say why and end with 1.
 */
#include "core/documentfile.h"
#include "core/globali.h"
#include "otheraccount.h"
#include "platform/runningcopy.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The program as a user starts it on an X desktop: a copy of the executable
// in a folder of its own, which is then the application's folder. The windows
// are read from the X server (xdotool, xwininfo) and the program is quit with
// its own keyboard shortcut.
class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstRun();
    void documentOnTheCommandLine();
    void laterStartHandsOverItsDocument();
    void unopenableDocumentIsReported();
    void crashedCopyBlocksNoStart();
    void documentNamedInBytes();
    void startThatCannotRunSaysSo_data();
    void startThatCannotRunSaysSo();
    void sharedFolderKeepsNoFileOfTheProgram();

private:
    // One window as xwininfo reports it; `id` is the text xdotool printed, handed back unchanged
    // to xwininfo and xdotool.
    struct XWindow {
        QString title;
        QRect geometry;
        // True only when xwininfo reports Map State IsViewable; unmapped windows are listed but
        // never match in `waitForWindow`.
        bool viewable = false;
        QString id;
    };
    static QString output(const QString &program, const QStringList &arguments);
    static QList<XWindow> windowsOf(qint64 pid);
    static std::optional<XWindow> waitForWindow(qint64 pid, const QString &title,
                                                const std::function<bool(const XWindow &)> &settled = {});
    static bool quit(QProcess &program, const XWindow &window);
    static bool quit(const XWindow &window, const std::function<bool(int)> &endsWithin);
    static bool dismissMessage(qint64 pid);
    QString install(QTemporaryDir &folder);
    static QByteArray bricks();
    static void startWithRawName(QProcess &process, const QString &program, const char *octalName);
};

void TestDesktop::initTestCase()
{
    // QSKIP in `initTestCase` skips every test, since neither xdotool nor the program has a
    // display to use.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (DISPLAY is not set): run the tests under xvfb-run");
}

QString TestDesktop::output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The wait's result is ignored: a tool still running after 10 s yields only what it has
    // written so far, possibly nothing. Standard error is not read.
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<TestDesktop::XWindow> TestDesktop::windowsOf(qint64 pid)
{
    QList<XWindow> windows;
    // `xdotool search --pid` prints one window id per line; empty output gives an empty list.
    const QStringList ids =
        output(QStringLiteral("xdotool"), {"search", "--pid", QString::number(pid)}).split('\n', Qt::SkipEmptyParts);
    // The title is the quoted text on xwininfo's window id line. The expression is static, so it
    // is compiled once across the many polls.
    static const QRegularExpression title(QStringLiteral("^xwininfo: Window id: \\S+ \"(.*)\"$"),
                                          QRegularExpression::MultilineOption);
    // Reads an integer field such as "Width: 126". A label that is absent captures nothing, and
    // `toInt` then gives 0.
    const auto number = [](const QString &info, const char *label) {
        const QRegularExpression line(QStringLiteral("^\\s*%1:\\s*(-?\\d+)$").arg(QLatin1String(label)),
                                      QRegularExpression::MultilineOption);
        return line.match(info).captured(1).toInt();
    };
    // One xwininfo process per window, so each poll starts as many processes as the program has
    // windows, plus one.
    for (const QString &id : ids) {
        const QString info = output(QStringLiteral("xwininfo"), {"-id", id});
        XWindow window;
        window.id = id;
        window.title = title.match(info).captured(1);
        window.geometry = QRect(number(info, "Absolute upper-left X"), number(info, "Absolute upper-left Y"),
                                number(info, "Width"), number(info, "Height"));
        window.viewable = info.contains(QLatin1String("Map State: IsViewable"));
        windows << window;
    }
    return windows;
}

// A window of the process with this title, once it is viewable and, where
// settled is given, once that holds too: the title reaches the X server
// before the size that comes with it.
std::optional<TestDesktop::XWindow> TestDesktop::waitForWindow(qint64 pid, const QString &title,
                                                               const std::function<bool(const XWindow &)> &settled)
{
    std::optional<XWindow> found;
    // Polls for up to 45 s. `found` receives a copy of the first matching window, so its geometry
    // is the one seen at that poll.
    const bool appeared = QTest::qWaitFor(
        [&] {
            for (const XWindow &window : windowsOf(pid)) {
                if (window.viewable && window.title == title && (!settled || settled(window))) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        45000);
    if (!appeared) {
        // What the X server did show, for the failure's message.
        const QList<XWindow> windows = windowsOf(pid);
        for (const XWindow &window : windows)
            qWarning("window %s \"%s\" %dx%d at %d,%d%s", qPrintable(window.id), qPrintable(window.title),
                     window.geometry.width(), window.geometry.height(), window.geometry.x(), window.geometry.y(),
                     window.viewable ? "" : " (not viewable)");
        // A missing /proc entry tells a program that has ended from one that has not mapped a
        // window yet.
        if (windows.isEmpty())
            qWarning("process %lld shows no window%s", pid,
                     QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)) ? "" : " and has ended");
    }
    return appeared ? found : std::nullopt;
}

// Ctrl+Q typed into one of the program's windows; typed again should another
// program have taken the focus meanwhile.
bool TestDesktop::quit(QProcess &program, const XWindow &window)
{
    // Wraps the QProcess in the `endsWithin` form that the forked start in
    // `sharedFolderKeepsNoFileOfTheProgram` also uses.
    return quit(window, [&program](int msecs) { return program.waitForFinished(msecs); });
}

bool TestDesktop::quit(const XWindow &window, const std::function<bool(int)> &endsWithin)
{
    // Five rounds of focus and Ctrl+Q, each followed by a 3 s wait for the end: about 15 s plus
    // the xdotool runs before giving up.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QProcess::execute(QStringLiteral("xdotool"), {"windowfocus", "--sync", window.id});
        QProcess::execute(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "ctrl+q"});
        if (endsWithin(3000))
            return true;
    }
    return false;
}

QString TestDesktop::install(QTemporaryDir &folder)
{
    // The copy's folder becomes the application folder, so each test gets its own preferences,
    // snapshots and lock. An empty result means the copy failed.
    const QString copy = folder.filePath(QStringLiteral("zellaro"));
    if (!QFile::copy(QStringLiteral(ZELLARO_EXECUTABLE), copy))
        return {};
    // Owner-only read, write and execute on the copy; the result of `setPermissions` is not
    // checked.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return copy;
}

// One row: border 2, height 50, tiles 30, 40 and 50.
QByteArray TestDesktop::bricks()
{
    // Fields 0 to 4 are set as the comment above names them, with one RowRefs per row. The tests
    // then expect this document's window titled with 126x52 pixels.
    Globali::Row row = Globali::newRowFields();
    row[0] = 2;
    row[1] = 50;
    row[2] = 30;
    row[3] = 40;
    row[4] = 50;
    return DocumentFile::write({row}, std::vector<Globali::RowRefs>(1), 0);
}

void TestDesktop::firstRun()
{
    QTemporaryDir folder;
    const QString program = install(folder);
    QVERIFY(!program.isEmpty());
    // Left by an earlier run that did not quit: the quit removes them.
    fixture::writeFile(folder.filePath(QStringLiteral("zellaroundo.kq4")), "0\r");
    fixture::writeFile(folder.filePath(QStringLiteral("zellarotemp.kq4")), "0\r");

    QProcess zellaro;
    // The program's output goes straight to the test's output and is not read back.
    zellaro.setProcessChannelMode(QProcess::ForwardedChannels);
    zellaro.start(program, {});
    QVERIFY(zellaro.waitForStarted());

    // English texts: the palette is titled "Control".
    const auto control = waitForWindow(zellaro.processId(), QStringLiteral("Control"));
    QVERIFY2(control, "no window titled Control");
    QCOMPARE(control->geometry.topLeft(), QPoint(2, 40));
    QCOMPARE(control->geometry.width(), 220);
    // The client area of 555 and the menu bar above it.
    QVERIFY2(control->geometry.height() > 555 + 10 && control->geometry.height() < 555 + 60,
             qPrintable(QString::number(control->geometry.height())));

    const auto texture = waitForWindow(zellaro.processId(), QStringLiteral("Texture"));
    QVERIFY2(texture, "no window titled Texture");
    QCOMPARE(texture->geometry.topLeft(), QPoint(228, 46));
    // The Browser folder exists beside the copy by the time the Texture window shows.
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("Browser"))).isDir());

    QVERIFY2(quit(zellaro, *control), "the program did not quit");
    QCOMPARE(zellaro.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zellaro.exitCode(), 0);
    const QString browserPath = QFileInfo(folder.filePath(QStringLiteral("Browser"))).absoluteFilePath();
    // The preferences file after the first run holds lingua 1 (the English titles), two empty
    // lines, then the absolute Browser path.
    QCOMPARE(fixture::fileContents(folder.filePath(QStringLiteral("zellaroprfs.txt"))), "1\n\n\n" + browserPath.toUtf8() + "\n");
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("zellaroundo.kq4"))));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("zellarotemp.kq4"))));
}

void TestDesktop::documentOnTheCommandLine()
{
    QTemporaryDir folder;
    QTemporaryDir documents;
    const QString program = install(folder);
    QVERIFY(!program.isEmpty());
    // Italian from the preferences, and a catalogue folder of its own.
    const QString catalogue = folder.filePath(QStringLiteral("le mie texture"));
    QVERIFY(QDir().mkpath(catalogue));
    fixture::writeFile(folder.filePath(QStringLiteral("zellaroprfs.txt")), "2\n\n\n" + catalogue.toUtf8() + "\n");

    fixture::writeFile(documents.filePath(QStringLiteral("Bricks.kq4")), bricks());

    QProcess zellaro;
    zellaro.setProcessChannelMode(QProcess::ForwardedChannels);
    // Named as a desktop names it from the folder it starts the program in.
    zellaro.setWorkingDirectory(documents.path());
    zellaro.start(program, {QStringLiteral("Bricks.kq4")});
    QVERIFY(zellaro.waitForStarted());

    // The title carries the document's name, zoom and 126x52 size; the check also waits until the
    // window itself is 126 wide.
    const auto texture = waitForWindow(zellaro.processId(), QStringLiteral("Bricks  (100%) - 126x52 pixels"),
                                       [](const XWindow &window) { return window.geometry.width() == 126; });
    QVERIFY2(texture, "the document was not shown at its width");
    // The same position as the empty Texture window in `firstRun`.
    QCOMPARE(texture->geometry.topLeft(), QPoint(228, 46));
    const auto control = waitForWindow(zellaro.processId(), QStringLiteral("Controlli"));
    QVERIFY2(control, "no window titled Controlli");

    QVERIFY2(quit(zellaro, *control), "the program did not quit");
    QCOMPARE(zellaro.exitCode(), 0);
    // The preferences are written back with the same language and catalogue path as given.
    QCOMPARE(fixture::fileContents(folder.filePath(QStringLiteral("zellaroprfs.txt"))), "2\n\n\n" + catalogue.toUtf8() + "\n");
    // The document itself is left as it was.
    QVERIFY(QFile::exists(documents.filePath(QStringLiteral("Bricks.kq4"))));
}

void TestDesktop::laterStartHandsOverItsDocument()
{
    QTemporaryDir folder;
    QTemporaryDir documents;
    const QString program = install(folder);
    QVERIFY(!program.isEmpty());
    fixture::writeFile(documents.filePath(QStringLiteral("Bricks.kq4")), bricks());

    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(program, {});
    QVERIFY(first.waitForStarted());
    const auto control = waitForWindow(first.processId(), QStringLiteral("Control"));
    QVERIFY2(control, "no window titled Control");
    // The palette shows before the open event has made the catalogue folder;
    // the texture window comes after it.
    QVERIFY2(waitForWindow(first.processId(), QStringLiteral("Texture")), "no window titled Texture");
    // The running copy's snapshots, as an edit and the catalogue leave them.
    fixture::writeFile(folder.filePath(QStringLiteral("zellaroundo.kq4")), "1\r");
    fixture::writeFile(folder.filePath(QStringLiteral("zellarotemp.kq4")), "2\r");
    // The listing is taken before the second start and compared after it ends, so any file the
    // second start adds or removes fails the test.
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.setWorkingDirectory(documents.path());
    second.start(program, {QStringLiteral("Bricks.kq4")});
    QVERIFY(second.waitForStarted());
    // The second start must end by itself within 20 s with status 0 after handing the name over.
    QVERIFY2(second.waitForFinished(20000), "the second start did not end");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // The running copy opened it as a document from the desktop.
    QVERIFY2(waitForWindow(first.processId(), QStringLiteral("Bricks  (100%) - 126x52 pixels")),
             "the running copy did not open the document");
    // The second start touched nothing of the first's.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(fixture::fileContents(folder.filePath(QStringLiteral("zellaroundo.kq4"))), "1\r");
    QCOMPARE(fixture::fileContents(folder.filePath(QStringLiteral("zellarotemp.kq4"))), "2\r");

    QVERIFY2(quit(first, *control), "the program did not quit");
    QCOMPARE(first.exitCode(), 0);
    // After the quit, zellarotemp is gone; zellaroundo is not checked here.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("zellarotemp.kq4"))));
}

// The program's message box (titled with its name) is shown, and goes with
// Return.
bool TestDesktop::dismissMessage(qint64 pid)
{
    // Returns false when no window titled with the program's name shows within 45 s.
    const auto box = waitForWindow(pid, QStringLiteral("Zellaro"));
    if (!box)
        return false;
    const auto shown = [pid] {
        for (const XWindow &window : windowsOf(pid)) {
            if (window.viewable && window.title == QLatin1String("Zellaro"))
                return true;
        }
        return false;
    };
    // Return is sent up to five times, each followed by up to 3 s of waiting for no viewable
    // window of that title.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QProcess::execute(QStringLiteral("xdotool"), {"windowfocus", "--sync", box->id});
        QProcess::execute(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "Return"});
        if (QTest::qWaitFor([&shown] { return !shown(); }, 3000))
            return true;
    }
    return false;
}

// A document that cannot be read, named on the command line or handed over
// by a later start, is reported, and the document shown stays.
void TestDesktop::unopenableDocumentIsReported()
{
    QTemporaryDir folder;
    QTemporaryDir documents;
    const QString program = install(folder);
    QVERIFY(!program.isEmpty());
    fixture::writeFile(documents.filePath(QStringLiteral("Bricks.kq4")), bricks());
    // A folder with a document's name: it exists but cannot be read as a document.
    QVERIFY(QDir(documents.path()).mkdir(QStringLiteral("Folder.kq4")));
    const QString shown = QStringLiteral("Bricks  (100%) - 126x52 pixels");

    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.setWorkingDirectory(documents.path());
    // The first name opens and the second is missing. The message must come, and after it the
    // first document must still be shown.
    first.start(program, {QStringLiteral("Bricks.kq4"), QStringLiteral("missing.kq4")});
    QVERIFY(first.waitForStarted());
    QVERIFY2(dismissMessage(first.processId()), "no message for the missing document");
    QVERIFY2(waitForWindow(first.processId(), shown), "the document named first is not shown");

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.setWorkingDirectory(documents.path());
    // Handed over to the first copy: the second start exits 0 while the first copy reports the
    // failure.
    second.start(program, {QStringLiteral("Folder.kq4")});
    QVERIFY(second.waitForStarted());
    QVERIFY2(second.waitForFinished(20000), "the second start did not end");
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(dismissMessage(first.processId()), "no message for the folder handed over");
    QVERIFY2(waitForWindow(first.processId(), shown), "the document shown did not stay");

    const auto control = waitForWindow(first.processId(), QStringLiteral("Control"));
    QVERIFY2(control, "no window titled Control");
    QVERIFY2(quit(first, *control), "the program did not quit");
    QCOMPARE(first.exitCode(), 0);
}

void TestDesktop::crashedCopyBlocksNoStart()
{
    QTemporaryDir folder;
    const QString program = install(folder);
    QVERIFY(!program.isEmpty());

    // The channels are not forwarded, and `kill` ends the copy without letting it remove its lock
    // file or socket.
    QProcess crashed;
    crashed.start(program, {});
    QVERIFY(crashed.waitForStarted());
    QVERIFY2(waitForWindow(crashed.processId(), QStringLiteral("Control")), "no window titled Control");
    crashed.kill();
    QVERIFY(crashed.waitForFinished());
    // Its lock file, naming its socket, and the socket are left behind.
    const QByteArray socket =
        fixture::fileContents(folder.filePath(platform::RunningCopy::lockFileName())).split('\n').value(0);
    QVERIFY(!socket.isEmpty() && QFileInfo::exists(QFile::decodeName(socket)));

    QProcess next;
    next.setProcessChannelMode(QProcess::ForwardedChannels);
    next.start(program, {});
    QVERIFY(next.waitForStarted());
    // The next start must become the running copy despite the stale lock and socket, rather than
    // hand over or refuse.
    const auto control = waitForWindow(next.processId(), QStringLiteral("Control"));
    QVERIFY2(control, "the next start did not become the running copy");
    QVERIFY2(quit(next, *control), "the program did not quit");
    QCOMPARE(next.exitCode(), 0);
}

// Started with a name given in bytes, which QProcess's text arguments cannot
// carry: printf writes them from octal escapes.
void TestDesktop::startWithRawName(QProcess &process, const QString &program, const char *octalName)
{
    // sh gets the program as $0 and execs it with one argument produced by printf from the octal
    // escapes, so the bytes never pass through a QString.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf '%1')\"").arg(QLatin1String(octalName)),
                   program});
}

// A document whose name is not valid UTF-8 opens from the command line and
// through the hand-over: its path is the system's bytes all the way.
void TestDesktop::documentNamedInBytes()
{
    QTemporaryDir folder;
    QTemporaryDir documents;
    const QString program = install(folder);
    QVERIFY(!program.isEmpty());
    // The folder's encoded path plus raw names. The bytes \xff and \xfe are not valid UTF-8.
    const QByteArray base = QFile::encodeName(documents.path());
    for (const char *name : {"/Bricks\xff.kq4", "/Wall\xfe.kq4"})
        QVERIFY(fixture::writeFileNamedInBytes(base + name, bricks()));

    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.setWorkingDirectory(documents.path());
    // The doubled backslash hands printf the escape \377, which it writes as the byte 0xff of the
    // file name above.
    startWithRawName(first, program, "Bricks\\377.kq4");
    QVERIFY(first.waitForStarted());
    const QString shown = QStringLiteral("  (100%) - 126x52 pixels");
    // The title shows U+FFFD where the byte was, yet the file must have been opened by its bytes
    // to reach 126x52.
    QVERIFY2(waitForWindow(first.processId(), QStringLiteral("Bricks\uFFFD") + shown),
             "the document named on the command line was not opened");
    const auto control = waitForWindow(first.processId(), QStringLiteral("Control"));
    QVERIFY(control);

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.setWorkingDirectory(documents.path());
    startWithRawName(second, program, "Wall\\376.kq4");
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(waitForWindow(first.processId(), QStringLiteral("Wall\uFFFD") + shown),
             "the document handed over was not opened");

    QVERIFY2(quit(first, *control), "the program did not quit");
    QCOMPARE(first.exitCode(), 0);
    // QTemporaryDir would look for them under their decoded names.
    for (const char *name : {"/Bricks\xff.kq4", "/Wall\xfe.kq4"})
        QVERIFY(::unlink((base + name).constData()) == 0);
}

void TestDesktop::startThatCannotRunSaysSo_data()
{
    QTest::addColumn<QString>("obstacle"); // "fifo" for the lock file, else what its holder publishes
    QTest::addColumn<QByteArray>("lingua");
    QTest::addColumn<QString>("said");
    const QString fifo = QStringLiteral("fifo");
    const QString none = QStringLiteral("no channel");
    const QString open = QStringLiteral("open folder");
    const QString silent = QStringLiteral("silent socket");
    // `lingua` becomes the first preferences line; `said` is a fragment searched for in the
    // program's standard error.
    QTest::newRow("lock file not a plain one, Italian") << fifo << QByteArray("2") << "Zellaro non può partire";
    QTest::newRow("lock file not a plain one, English") << fifo << QByteArray("1") << "Zellaro cannot start";
    QTest::newRow("copy without a channel, English") << none << QByteArray("1") << "has no channel through which";
    QTest::newRow("copy without a channel, Italian") << none << QByteArray("2") << "non ha un canale attraverso";
    QTest::newRow("channel in an open folder, English")
        << open << QByteArray("1") << "belongs to another account or is not in a private folder of yours";
    QTest::newRow("channel in an open folder, Italian")
        << open << QByteArray("2") << "appartiene a un altro account o non si trova in una tua cartella privata";
    QTest::newRow("copy that does not answer, English") << silent << QByteArray("1") << "did not answer in time";
    QTest::newRow("copy that does not answer, Italian") << silent << QByteArray("2") << "non ha risposto in tempo";
}

// A start that can neither reach a running copy nor take the application
// folder for itself says why in the language of the preferences, ends with a
// failure status and leaves every file as it was.
void TestDesktop::startThatCannotRunSaysSo()
{
    QFETCH(QString, obstacle);
    QFETCH(QByteArray, lingua);
    QFETCH(QString, said);
    QTemporaryDir folder;
    QTemporaryDir channel;
    const QString program = install(folder);
    QVERIFY(!program.isEmpty());
    // A relative catalogue folder; the whole file must be byte for byte the same after the failed
    // start.
    const QByteArray preferences = lingua + "\n\n\nle mie texture\n";
    fixture::writeFile(folder.filePath(QStringLiteral("zellaroprfs.txt")), preferences);
    const QByteArray lockPath = QFile::encodeName(folder.filePath(platform::RunningCopy::lockFileName()));
    int lock = -1;
    // Closing the descriptor releases the flock, and the guard does it on every way out of the
    // test, including a failed check.
    const auto unlock = qScopeGuard([&lock] {
        if (lock >= 0)
            ::close(lock);
    });
    QByteArray published;
    if (obstacle == QLatin1String("fifo")) {
        // A FIFO at the lock file's name, so the start finds no plain file there.
        QVERIFY(::mkfifo(lockPath.constData(), 0600) == 0);
    } else {
        // A running copy of the test's making, which names its socket so, in
        // a socket folder of the program's by its name.
        if (obstacle != QLatin1String("no channel")) {
            // Nothing is ever made to listen at the socket path inside this folder, so the silent
            // socket row publishes a path that no one answers on.
            const QString socketFolder = channel.filePath(QStringLiteral("zellaro-Ab3xY9"));
            QVERIFY(QDir().mkdir(socketFolder));
            QFile::Permissions rights = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
            // The open folder row adds read and execute for others, making the folder 0705 instead
            // of 0700.
            if (obstacle == QLatin1String("open folder"))
                rights |= QFile::ReadOther | QFile::ExeOther;
            QVERIFY(QFile::setPermissions(socketFolder, rights));
            published = QFile::encodeName(socketFolder + QLatin1Char('/')
                                          + platform::RunningCopy::serverName(folder.path()));
        }
        // The no channel row publishes only this newline, an empty socket line.
        published += '\n';
        // An exclusive flock held by the test keeps the application folder taken for the whole
        // start.
        lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX) == 0);
        QVERIFY(::write(lock, published.constData(), size_t(published.size())) == published.size());
    }
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QProcess zellaro;
    zellaro.start(program, {});
    QVERIFY(zellaro.waitForStarted());
    const auto message = waitForWindow(zellaro.processId(), QStringLiteral("Zellaro"));
    QVERIFY2(message, "no message");
    // Allows the message box and at most one other window of the process.
    QVERIFY(windowsOf(zellaro.processId()).size() <= 2);
    QVERIFY2(dismissMessage(zellaro.processId()), "the message stayed");
    // The wait's result is ignored; the state and exit code below decide.
    zellaro.waitForFinished(3000);
    QCOMPARE(zellaro.state(), QProcess::NotRunning);
    QCOMPARE(zellaro.exitCode(), 1);
    // Channels are not forwarded here, so standard error holds the program's own report.
    const QString error = QString::fromUtf8(zellaro.readAllStandardError());
    QVERIFY2(error.contains(said), qPrintable(error));
    if (obstacle == QLatin1String("open folder"))
        QVERIFY2(error.contains(QFile::decodeName(published.chopped(1))), "the channel is not named");
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(fixture::fileContents(folder.filePath(QStringLiteral("zellaroprfs.txt"))), preferences);
    // The lock file must still hold exactly the bytes the test wrote.
    if (lock >= 0)
        QCOMPARE(fixture::fileContents(QFile::decodeName(lockPath)), published);
}

// A tools folder shared with a group (2770): another member plants links at
// the program's file names, pointing at the user's private files. The user
// starts the copy there, adds rows, opens the catalogue and quits: the
// private files stay as they were, and the program's files are in the user's
// data folder.
void TestDesktop::sharedFolderKeepsNoFileOfTheProgram()
{
    if (::geteuid() != 0)
        QSKIP("only root can act as the accounts that share the folder");
    using namespace testaccounts;
    const AccountDatabase accounts(kAccounts, kGroups);
    QTemporaryDir root;
    // 0755 on the temporary root lets the user and the other account reach home and tools inside
    // it.
    QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    // Returns false if either chown or chmod fails.
    const auto make = [](const QString &path, uid_t owner, gid_t group, mode_t mode) {
        const QByteArray native = QFile::encodeName(path);
        return ::chown(native.constData(), owner, group) == 0 && ::chmod(native.constData(), mode) == 0;
    };
    const QString home = root.filePath(QStringLiteral("home"));
    const QString tools = root.filePath(QStringLiteral("tools"));
    // Home is 0700 and the user's, so among the test's accounts only the user can read the private
    // files.
    QVERIFY(QDir().mkdir(home) && make(home, kUser, kUserGroup, 0700));
    QVERIFY(QDir().mkdir(tools));
    const QString program = QDir(tools).filePath(QStringLiteral("zellaro"));
    QVERIFY(QFile::copy(QStringLiteral(ZELLARO_EXECUTABLE), program) && make(program, kUser, kTools, 0755));
    // 02770 with group kTools: the other account, also in kTools, may create entries in tools.
    QVERIFY(make(tools, kUser, kTools, 02770));

    const QStringList names = {QStringLiteral("zellaroprfs.txt"), QStringLiteral("zellarotemp.kq4"),
                               QStringLiteral("zellaroundo.kq4")};
    QMap<QString, QByteArray> privateFiles;
    for (const QString &name : names) {
        const QString path = QDir(home).filePath(QStringLiteral("private ") + name);
        privateFiles[path] = "the user's own words, kept from " + name.toUtf8() + "\n";
        fixture::writeFile(path, privateFiles[path]);
        QVERIFY(make(path, kUser, kUserGroup, 0600));
    }
    // As kOther, it makes links at the program's three file names pointing into home. It returns 0
    // as soon as one symlink fails; creating a link does not need the target to be readable.
    const int planted = asAccount(kOther, kOtherGroup, {kOtherGroup, kTools}, [&] {
        for (const QString &name : names) {
            const QByteArray target = QFile::encodeName(QDir(home).filePath(QStringLiteral("private ") + name));
            if (::symlink(target.constData(), QFile::encodeName(QDir(tools).filePath(name)).constData()) != 0)
                return 0;
        }
        return 1;
    });
    QCOMPARE(planted, 1);

    // The display's key, for the user to read.
    QByteArray authority;
    // Only when XAUTHORITY is set: a copy owned by the user at 0600 replaces it in the child's
    // environment.
    if (!qEnvironmentVariableIsEmpty("XAUTHORITY")) {
        authority = QFile::encodeName(root.filePath(QStringLiteral("Xauthority")));
        QVERIFY(QFile::copy(qEnvironmentVariable("XAUTHORITY"), QFile::decodeName(authority)));
        QVERIFY(make(QFile::decodeName(authority), kUser, kUserGroup, 0600));
    }
    const QString data = QDir(home).filePath(QStringLiteral("data"));
    const QString runtime = QDir(home).filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkdir(runtime) && make(runtime, kUser, kUserGroup, 0700));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (!authority.isEmpty())
        environment.insert(QStringLiteral("XAUTHORITY"), QFile::decodeName(authority));
    // `texts` owns the bytes that `envp` points into, and `envp` ends with the null pointer that
    // execve needs; `texts` must not change after this.
    std::vector<QByteArray> texts;
    for (const QString &entry : environment.toStringList())
        texts.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    QByteArray executable = QFile::encodeName(program);
    char *argv[] = {executable.data(), nullptr};

    // Started as the user, who sees the test's accounts.
    const pid_t zellaro = ::fork();
    QVERIFY(zellaro >= 0);
    if (zellaro == 0) {
        if (accounts.enter() && becomeAccount(kUser, kUserGroup, {kUserGroup, kTools, kSolo}) && ::chdir("/") == 0)
            ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    int status = -1;
    // Polls a non-blocking waitpid until it reaps the child; `status` stays -1 until then.
    const auto endsWithin = [zellaro, &status](int msecs) {
        return QTest::qWaitFor([&] { return ::waitpid(zellaro, &status, WNOHANG) == zellaro; }, msecs);
    };
    // A child never reaped is killed and reaped when the test leaves, whether it passed or failed.
    const auto stop = qScopeGuard([&] {
        if (status == -1) {
            ::kill(zellaro, SIGKILL);
            ::waitpid(zellaro, &status, 0);
        }
    });

    const auto control = waitForWindow(zellaro, QStringLiteral("Control"));
    QVERIFY2(control, "no window titled Control");
    QVERIFY2(waitForWindow(zellaro, QStringLiteral("Texture")), "no window titled Texture");
    // Two rows: the second keeps the document of one for Undo.
    QString size = QStringLiteral("Texture");
    for (int row = 1; row <= 2; ++row) {
        QProcess::execute(QStringLiteral("xdotool"), {"windowfocus", "--sync", control->id});
        QProcess::execute(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "ctrl+plus"});
        const bool drawn = QTest::qWaitFor(
            [zellaro, &size] {
                for (const XWindow &window : windowsOf(zellaro)) {
                    if (window.viewable && window.title.startsWith(QLatin1String("Texture  (")) && window.title != size) {
                        size = window.title;
                        return true;
                    }
                }
                return false;
            },
            45000);
        QVERIFY2(drawn, "the row added was not drawn");
    }
    // Ctrl+b goes to the palette, which the last loop round focused.
    QProcess::execute(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "ctrl+b"});
    const auto catalogue = waitForWindow(zellaro, QStringLiteral("Browser"));
    QVERIFY2(catalogue, "the catalogue did not open");
    // Quit is typed into the catalogue window, and `endsWithin` reaps the forked child.
    QVERIFY2(quit(*catalogue, endsWithin), "the program did not quit");
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

    // Each private file keeps its bytes and each planted link is still a link, so nothing wrote
    // through them or replaced them.
    for (auto file = privateFiles.cbegin(); file != privateFiles.cend(); ++file)
        QCOMPARE(fixture::fileContents(file.key()), file.value());
    for (const QString &name : names)
        QVERIFY2(QFileInfo(QDir(tools).filePath(name)).isSymLink(), qPrintable(name));
    // No lock file may appear in tools.
    QVERIFY(!QFileInfo::exists(QDir(tools).filePath(platform::RunningCopy::lockFileName())));
    // The preferences live in data/Zellaro, name the Browser folder inside it and belong to kUser.
    const QString own = QDir(data).filePath(QStringLiteral("Zellaro"));
    QCOMPARE(fixture::fileContents(QDir(own).filePath(names.first())),
             "1\n\n\n" + QDir(own).filePath(QStringLiteral("Browser")).toUtf8() + "\n");
    QCOMPARE(QFileInfo(QDir(own).filePath(names.first())).ownerId(), kUser);
}

QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
