/*
 * Tests Preferences: parse() reads bytes into Values holding lingua and cartpa, format() writes
 * Values back to bytes, and save() and load() carry them through a FolderItem in a temporary
 * folder. As the rows show, the text has a number on its first line, two lines that are ignored,
 * and the folder on the fourth line. Folders holding line ends must survive a save and load. When
 * nothing usable stands at the path, load() gives lingua 1 and cartpa "Browser". A save that
 * cannot write reports failure and leaves an existing file as it was.
 */
#include "shell/preferences.h"

#include "platform/folderitem.h"
#include "fulldisk.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The preferences file's format, and reading and writing it on disk.
class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void roundTrip_data();
    void roundTrip();
    void missingOrUnreadable_data();
    void missingOrUnreadable();
    void unwritable();
    void fullDiskKeepsOldFile();
};

void TestPreferences::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("cartpa");

    QTest::newRow("english") << QByteArray("1\n\n\n/home/a/Browser\n") << 1 << QStringLiteral("/home/a/Browser");
    QTest::newRow("italian") << QByteArray("2\n\n\n/x\n") << 2 << QStringLiteral("/x");
    QTest::newRow("zero") << QByteArray("0\n\n\n/x\n") << 0 << QStringLiteral("/x");
    // An empty or non-numeric first line gives 0, not the 1 that load() falls back to.
    QTest::newRow("empty first line") << QByteArray("\n\n\n/x\n") << 0 << QStringLiteral("/x");
    QTest::newRow("not a number") << QByteArray("en\n\n\n/x\n") << 0 << QStringLiteral("/x");
    // An empty text gives 0 and an empty folder, unlike the defaults a missing file gets from
    // load().
    QTest::newRow("empty file") << QByteArray() << 0 << QString();
    QTest::newRow("language only") << QByteArray("1\n") << 1 << QString();
    // The last line is taken even without a line end after it.
    QTest::newRow("no final line end") << QByteArray("1\n\n\nBrowser") << 1 << QStringLiteral("Browser");
    QTest::newRow("reserved lines ignored") << QByteArray("1\nfoo\nbar\n/x\n") << 1 << QStringLiteral("/x");
    QTest::newRow("later lines ignored") << QByteArray("1\n\n\n/x\n/y\n") << 1 << QStringLiteral("/x");
    // Whichever line end the file uses, only the end itself is stripped, never the blanks inside
    // or around the folder.
    QTest::newRow("written with CR LF") << QByteArray("2\r\n\r\n\r\n/x y\r\n") << 2 << QStringLiteral("/x y");
    QTest::newRow("written with CR") << QByteArray("2\r\r\r/x\r") << 2 << QStringLiteral("/x");
    QTest::newRow("spaces and non-ASCII kept")
        << QByteArray("1\n\n\n  /home/José/Texturen ü ✓  \n") << 1
        << QStringLiteral("  /home/José/Texturen ü ✓  ");
    // Files an earlier version wrote read as they always did.
    QTest::newRow("percent and backslash as they stand")
        << QByteArray("1\n\n\n/a%0Db\\n%\n") << 1 << QStringLiteral("/a%0Db\\n%");
    QTest::newRow("written with CR, a line feed in the folder")
        << QByteArray("2\r\r\r/a\nb\r") << 2 << QStringLiteral("/a\nb");
}

void TestPreferences::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(int, lingua);
    QFETCH(QString, cartpa);
    // parse() takes raw bytes, so the CR and non-ASCII rows test the decoding as well as the line
    // splitting.
    const Preferences::Values values = Preferences::parse(text);
    QCOMPARE(values.lingua, lingua);
    QCOMPARE(values.cartpa, cartpa);
}

void TestPreferences::format_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("cartpa");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("english") << 1 << QStringLiteral("/a/Browser") << QByteArray("1\n\n\n/a/Browser\n");
    QTest::newRow("italian") << 2 << QStringLiteral("/a") << QByteArray("2\n\n\n/a\n");
    // An empty folder still gets its own line, so the text always has four line ends.
    QTest::newRow("empty path") << 1 << QString() << QByteArray("1\n\n\n\n");
    QTest::newRow("UTF-8") << 2 << QStringLiteral("/Ö ß") << QByteArray("2\n\n\n/\xc3\x96 \xc3\x9f\n");
    // Only a path that would split its line is written otherwise.
    QTest::newRow("percent and backslash") << 1 << QStringLiteral("/a%0D\\r") << QByteArray("1\n\n\n/a%0D\\r\n");
    QTest::newRow("line ends") << 1 << QStringLiteral("/a\rb\n%") << QByteArrayLiteral("1\n\n\n\0/a%0Db%0A%25\n");
}

void TestPreferences::format()
{
    QFETCH(int, lingua);
    QFETCH(QString, cartpa);
    QFETCH(QByteArray, text);
    // format() output is compared byte for byte, line ends included.
    QCOMPARE(Preferences::format(Preferences::Values{lingua, cartpa}), text);
}

void TestPreferences::roundTrip_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("cartpa");
    QTest::newRow("plain") << 1 << QStringLiteral("/srv/textures");
    QTest::newRow("blanks at both ends") << 2 << QStringLiteral(" /srv/my textures ");
    QTest::newRow("non-ASCII") << 1 << QStringLiteral("/home/zoë/Trame – 日本");
    QTest::newRow("relative") << 2 << QStringLiteral("Browser");
    QTest::newRow("empty") << 1 << QString();
    // Written raw, these folders would split their line, so save() must encode them and load()
    // must give the same characters back.
    QTest::newRow("CR") << 1 << QStringLiteral("/srv/a\rb");
    QTest::newRow("LF") << 1 << QStringLiteral("/srv/a\nb");
    QTest::newRow("CR LF") << 2 << QStringLiteral("/srv/a\r\nb");
    QTest::newRow("line ends only") << 2 << QStringLiteral("\n\r\r\n\n");
    QTest::newRow("ends in LF") << 1 << QStringLiteral("/srv/a\n");
    QTest::newRow("begins with CR") << 2 << QStringLiteral("\r/srv/a");
    // The folder already holds text that looks like encoding, next to a line end, and it must come
    // back literally rather than decoded.
    QTest::newRow("escapes beside a line end") << 1 << QStringLiteral("/srv/%0A%25%\\n\\\r%");
    QTest::newRow("non-ASCII beside a line end") << 2 << QStringLiteral("/home/zoë/日本\nTrame ✓");
    // The longest path the system takes, every byte but one a line end.
    QTest::newRow("longest path, all line ends") << 1 << QString(QLatin1Char('/') + QString(PATH_MAX - 2, QLatin1Char('\r')));
    QTest::newRow("longest path") << 2 << QString(QLatin1Char('/') + QString(PATH_MAX - 2, QLatin1Char('x')));
}

void TestPreferences::roundTrip()
{
    QFETCH(int, lingua);
    QFETCH(QString, cartpa);
    QTemporaryDir folder;
    // fromPath's result is checked for truth before it is dereferenced.
    const auto file = platform::FolderItem::fromPath(folder.filePath(QStringLiteral("zellaroprfs.txt")));
    QVERIFY(file);
    // save() reports success as true, and a round trip requires it.
    QVERIFY(Preferences::save(*file, Preferences::Values{lingua, cartpa}));
    const Preferences::Values back = Preferences::load(*file);
    QCOMPARE(back.lingua, lingua);
    QCOMPARE(back.cartpa, cartpa);
}

void TestPreferences::missingOrUnreadable_data()
{
    QTest::addColumn<QString>("standing"); // what stands where the file belongs
    QTest::newRow("missing") << QString();
    QTest::newRow("a folder of that name") << QStringLiteral("folder");
    QTest::newRow("a named pipe of that name") << QStringLiteral("pipe");
    // Another account that may write in the application's folder cannot
    // choose the user's preferences.
    QTest::newRow("a link to preferences elsewhere") << QStringLiteral("link");
    QTest::newRow("another account's preferences") << QStringLiteral("foreign");
}

void TestPreferences::missingOrUnreadable()
{
    QFETCH(QString, standing);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("zellaroprfs.txt"));
    const QByteArray nativePath = QFile::encodeName(path);
    if (standing == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    // These values differ from the fallback, so a load that read the linked or foreign file fails
    // the comparisons at the end.
    const QByteArray chosen = "2\n\n\n/chosen/by/another\n";
    QTemporaryDir elsewhere;
    if (standing == QLatin1String("link")) {
        fixture::writeFile(elsewhere.filePath(QStringLiteral("planted.txt")), chosen);
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("planted.txt")), path));
    }
    if (standing == QLatin1String("foreign")) {
        fixture::writeFile(path, chosen);
        // The file is written first; without root it cannot be handed to another account, so the
        // case is skipped.
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another account");
        // euid + 1 is simply some uid other than the test's own, giving the file a different
        // owner.
        QCOMPARE(::chown(nativePath.constData(), ::geteuid() + 1, ::getegid()), 0);
    }
    // Opening a pipe to read waits for a writer, so start-up would hang. A
    // writer stands by: should the reader open the pipe, it is handed
    // preferences of its own and the comparisons below fail instead of
    // hanging; otherwise the test opens the pipe itself to let it go.
    std::thread writer;
    if (standing == QLatin1String("pipe")) {
        // The pipe is made with owner-only rights, the same as a file of the user's own.
        QCOMPARE(::mkfifo(nativePath.constData(), 0600), 0);
        writer = std::thread([nativePath] {
            // The reader may close the pipe before the text goes in: the
            // write then fails instead of ending the test.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            const int fd = ::open(nativePath.constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            const char text[] = "2\n\n\n/from/the/pipe\n";
            [[maybe_unused]] const ssize_t written = ::write(fd, text, sizeof(text) - 1);
            ::close(fd);
        });
    }
    const Preferences::Values values = Preferences::load(*platform::FolderItem::fromPath(path));
    if (writer.joinable()) {
        // A non-blocking read open lets the writer's blocking open return, so join() cannot hang
        // when load() never opened the pipe.
        const int release = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer.join();
        if (release >= 0)
            ::close(release);
    }
    // Every row expects load()'s fallback values, whatever stands at the path.
    QCOMPARE(values.lingua, 1);
    QCOMPARE(values.cartpa, QStringLiteral("Browser"));
}

void TestPreferences::unwritable()
{
    // A folder standing where the file belongs can be neither read nor
    // replaced; the write says so and leaves the folder alone.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("zellaroprfs.txt"));
    // The folder is made with something inside it, and the final check shows the failed save left
    // that content in place.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    QVERIFY(!Preferences::save(*platform::FolderItem::fromPath(path), Preferences::Values{2, QStringLiteral("/x")}));
    QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
}

// Quit on a full disk must not leave an empty preferences file.
void TestPreferences::fullDiskKeepsOldFile()
{
    QTemporaryDir folder;
    const platform::FolderItem file = *platform::FolderItem::fromPath(folder.filePath(QStringLiteral("zellaroprfs.txt")));
    const Preferences::Values before{2, QStringLiteral("/old/catalogue")};
    // The first save runs with room to spare, giving the file that the full-disk save must
    // preserve.
    QVERIFY(Preferences::save(file, before));
    // The longer folder makes the new text larger than the old, so the new text needs more space
    // than the old file takes.
    const Preferences::Values after{1, QStringLiteral("/a/much/longer/path/to/the/new/catalogue/folder/chosen/later")};
    // The save runs inside onFullDisk and must report failure, yielding 0.
    QCOMPARE(onFullDisk(40, [&] { return Preferences::save(file, after) ? 1 : 0; }), 0);
    const Preferences::Values read = Preferences::load(file);
    // The earlier values read back show the old file was neither emptied nor cut short.
    QCOMPARE(read.lingua, before.lingua);
    QCOMPARE(read.cartpa, before.cartpa);
}

// No application object is created: these tests only parse, format and touch files.
QTEST_APPLESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
