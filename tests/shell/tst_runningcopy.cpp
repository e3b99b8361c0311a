#include "platform/runningcopy.h"

#include "otheraccount.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The running-copy channel between real processes: each start is a process of
// the helper built from the real RunningCopy, and another account is a forked
// child that has dropped to the uid and gid of nobody.
class TestRunningCopy : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void handsOverAcrossEnvironments_data();
    void handsOverAcrossEnvironments();
    void startsAtOnceMakeOneCopy();
    void startWhileTheCopyQuitsWaits_data();
    void startWhileTheCopyQuitsWaits();
    void crashedCopyLeavesNoObstacle();
    void lockIsReadableByTheUserAlone();
    void quittingCopyLeavesALaterCopysLock_data();
    void quittingCopyLeavesALaterCopysLock();
    void leftoverGoesOnlyWhenPlainlyACopysOwn_data();
    void leftoverGoesOnlyWhenPlainlyACopysOwn();
    void strangerListeningReceivesNothing_data();
    void strangerListeningReceivesNothing();
    void strangerAtTheOldFolderNameBlocksNothing_data();
    void strangerAtTheOldFolderNameBlocksNothing();
    void refusedStartNamesTheCause_data();
    void refusedStartNamesTheCause();
    void lockNamingNoChannelOfOursIsLeftAlone_data();
    void lockNamingNoChannelOfOursIsLeftAlone();
    void requestNotFromAStartIsRefused_data();
    void requestNotFromAStartIsRefused();
    void lockPlaceNotAPlainFileOfOwn_data();
    void lockPlaceNotAPlainFileOfOwn();
    void strangersLockAndDeadSocketChangeNothing();
    void connectionFromStrangerIsRefused();

private:
    struct Start;
    std::unique_ptr<Start> launch(const QList<QByteArray> &paths, const QProcessEnvironment &environment = {});
    QString outcome(const QList<QByteArray> &paths, const QProcessEnvironment &environment = {},
                    qint64 *elapsed = nullptr);
    QProcessEnvironment environment(const QString &runtime) const;
    QByteArray lockPath() const { return QFile::encodeName(m_folder->filePath(platform::RunningCopy::lockFileName())); }
    QByteArray published() const;
    int writeLock(const QByteArray &line, bool held) const;
    static Start *oneRunsTheOthersHandOver(const std::vector<std::unique_ptr<Start>> &starts,
                                           QList<QByteArray> *handed);

    std::unique_ptr<QTemporaryDir> m_folder;  // the application folder
    std::unique_ptr<QTemporaryDir> m_shared;  // the temporary folder every account may write
    std::unique_ptr<QTemporaryDir> m_runtime; // the user's runtime folder
    std::vector<std::unique_ptr<Start>> m_running;
};

// A start of the helper; a running copy keeps its standard input open.
struct TestRunningCopy::Start {
    QProcess process;
    QByteArray output;

    QByteArray line()
    {
        (void)QTest::qWaitFor([this] {
            output += process.readAllStandardOutput();
            return output.contains('\n') || process.state() == QProcess::NotRunning;
        }, 10000);
        output += process.readAllStandardOutput();
        const qsizetype end = output.indexOf('\n');
        const QByteArray first = output.left(end);
        output.remove(0, end + 1);
        return end < 0 ? QByteArray("(none)") : first;
    }
    // The paths handed to it so far, as hex lines.
    QList<QByteArray> received()
    {
        output += process.readAllStandardOutput();
        QList<QByteArray> got;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("got "))
                got << QByteArray::fromHex(line.mid(4));
        }
        return got;
    }
    ~Start()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished();
    }
};

namespace {

bool address(const QByteArray &path, sockaddr_un &un)
{
    un = {};
    un.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof un.sun_path)
        return false;
    std::memcpy(un.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// A socket listening at path; -1 when it could not.
int listenAt(const QByteArray &path)
{
    sockaddr_un un{};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (!address(path, un) || ::bind(fd, reinterpret_cast<sockaddr *>(&un), sizeof un) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Another account: a forked child that drops to nobody, then prepares places,
// listens on sockets or connects to one, and on being told to stop reports
// every byte its listeners received and every byte its connections were
// answered. Only system calls run in the child.
class Stranger {
public:
    enum class Kind { MakeFolder, MakeFile, MakeLink, Listen, LeaveDeadSocket, Connect };
    struct Step {
        Kind kind;
        QByteArray path;
        QByteArray bytes = {}; // what Connect sends, where MakeLink points
    };

    explicit Stranger(const std::vector<Step> &steps)
    {
        int ready[2];
        int stop[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(stop, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            child(steps, ready[1], stop[0]);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        m_report = ready[0];
        m_stop = stop[1];
        char status = 0;
        pollfd wait{m_report, POLLIN, 0};
        m_ready = ::poll(&wait, 1, 10000) == 1 && ::read(m_report, &status, 1) == 1 && status == 'R';
    }
    ~Stranger() { finish(); }

    bool ready() const { return m_ready; }
    // Stops it: the bytes its listeners received, and those its connections got back.
    std::pair<QByteArray, QByteArray> finish()
    {
        if (m_pid <= 0)
            return {};
        ::close(m_stop);
        QByteArray report;
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_report, buffer, sizeof buffer)) > 0;)
            report.append(buffer, n);
        ::close(m_report);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        const qsizetype split = report.indexOf('\0');
        m_result = {report.left(split), split < 0 ? QByteArray() : report.mid(split + 1)};
        return m_result;
    }

private:
    [[noreturn]] static void child(const std::vector<Step> &steps, int ready, int stop)
    {
        const auto fail = [ready] {
            (void)::write(ready, "F", 1);
            ::_exit(1);
        };
        if (!becomeAccount(65534, 65534, {}))
            fail();
        std::vector<int> listeners;
        std::vector<int> connections;
        for (const Step &step : steps) {
            sockaddr_un un{};
            switch (step.kind) {
            case Kind::MakeFolder:
                if (::mkdir(step.path.constData(), 0700) != 0)
                    fail();
                break;
            case Kind::MakeFile: {
                const int fd = ::open(step.path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                if (fd < 0)
                    fail();
                ::close(fd);
                break;
            }
            case Kind::MakeLink:
                if (::symlink(step.bytes.constData(), step.path.constData()) != 0)
                    fail();
                break;
            case Kind::Listen:
            case Kind::LeaveDeadSocket: {
                const int fd = listenAt(step.path);
                if (fd < 0)
                    fail();
                if (step.kind == Kind::Listen)
                    listeners.push_back(fd);
                else
                    ::close(fd);
                break;
            }
            case Kind::Connect: {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd < 0 || !address(step.path, un) || ::connect(fd, reinterpret_cast<sockaddr *>(&un), sizeof un) != 0)
                    fail();
                // The other end may have hung up already.
                (void)::send(fd, step.bytes.constData(), size_t(step.bytes.size()), MSG_NOSIGNAL);
                connections.push_back(fd);
                break;
            }
            }
        }
        (void)::write(ready, "R", 1);

        static char received[1 << 16];
        static char answered[1 << 16];
        size_t got = 0;
        size_t answers = 0;
        std::vector<int> accepted;
        for (;;) {
            std::vector<pollfd> watched{{stop, POLLIN, 0}};
            for (int fd : listeners)
                watched.push_back({fd, POLLIN, 0});
            for (int fd : accepted)
                watched.push_back({fd, POLLIN, 0});
            for (int fd : connections)
                watched.push_back({fd, POLLIN, 0});
            if (::poll(watched.data(), nfds_t(watched.size()), -1) < 0 && errno != EINTR)
                break;
            if (watched[0].revents)
                break;
            for (size_t i = 1; i < watched.size(); ++i) {
                if (!watched[i].revents)
                    continue;
                const int fd = watched[i].fd;
                if (std::find(listeners.begin(), listeners.end(), fd) != listeners.end()) {
                    const int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (connection >= 0)
                        accepted.push_back(connection);
                    continue;
                }
                const bool isAccepted = std::find(accepted.begin(), accepted.end(), fd) != accepted.end();
                char *into = isAccepted ? received + got : answered + answers;
                size_t &count = isAccepted ? got : answers;
                const ssize_t n = ::read(fd, into, sizeof received - count);
                if (n > 0) {
                    count += size_t(n);
                } else {
                    auto &list = isAccepted ? accepted : connections;
                    list.erase(std::find(list.begin(), list.end(), fd));
                    ::close(fd);
                }
            }
        }
        (void)::write(ready, received, got);
        (void)::write(ready, "", 1);
        (void)::write(ready, answered, answers);
        ::_exit(0);
    }

    pid_t m_pid = -1;
    int m_report = -1;
    int m_stop = -1;
    bool m_ready = false;
    std::pair<QByteArray, QByteArray> m_result;
};

// A folder every account may write into, as /tmp is.
bool openToAll(const QString &path)
{
    return ::chmod(QFile::encodeName(path).constData(), 01777) == 0;
}

QByteArray folderOf(const QByteArray &path)
{
    return path.left(path.lastIndexOf('/'));
}

// Whether anyone has called at a listening socket.
bool called(int listener)
{
    pollfd wait{listener, POLLIN, 0};
    return ::poll(&wait, 1, 0) == 1;
}

QByteArray request(const QList<QByteArray> &paths)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << paths;
    return bytes;
}

const QByteArray kOddName = QByteArray("/documents/Bricks\xff.kq4");

// A start's own time, process start-up included, with room for a loaded
// machine: a start that waits for an answer that never comes takes 5 s.
constexpr qint64 kPrompt = 3500;

} // namespace

void TestRunningCopy::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_shared = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid() && m_shared->isValid() && m_runtime->isValid());
    QVERIFY(openToAll(m_shared->path()));
}

void TestRunningCopy::cleanup()
{
    m_running.clear();
}

QProcessEnvironment TestRunningCopy::environment(const QString &runtime) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), m_shared->path());
    if (runtime.isEmpty())
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    else
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

std::unique_ptr<TestRunningCopy::Start> TestRunningCopy::launch(const QList<QByteArray> &paths,
                                                                const QProcessEnvironment &given)
{
    auto start = std::make_unique<Start>();
    start->process.setProcessEnvironment(given.isEmpty() ? environment(m_runtime->path()) : given);
    start->process.setWorkingDirectory(m_shared->path());
    QStringList arguments{m_folder->path()};
    for (const QByteArray &path : paths)
        arguments << QString::fromLatin1(path.toHex());
    start->process.start(QStringLiteral(RUNNINGCOPY_START), arguments);
    return start;
}

// How a start ended; one that runs stays running until the test ends.
QString TestRunningCopy::outcome(const QList<QByteArray> &paths, const QProcessEnvironment &environment,
                                 qint64 *elapsed)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Start> start = launch(paths, environment);
    const QByteArray line = start->line();
    if (elapsed)
        *elapsed = timer.elapsed();
    if (line == "running")
        m_running.push_back(std::move(start));
    return QString::fromLatin1(line);
}

QByteArray TestRunningCopy::published() const
{
    QFile lock(QString::fromLocal8Bit(lockPath()));
    if (!lock.open(QIODevice::ReadOnly))
        return {};
    return lock.readLine().trimmed();
}

// The lock file with the line a copy publishes, held as by a running copy or
// free as a crashed one leaves it; the descriptor, -1 when it failed.
int TestRunningCopy::writeLock(const QByteArray &line, bool held) const
{
    const int lock = ::open(lockPath().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0
        && ((held && ::flock(lock, LOCK_EX) != 0) || ::write(lock, line.constData(), size_t(line.size())) != line.size())) {
        ::close(lock);
        return -1;
    }
    return lock;
}

// Starts of paths "/d/<index>" all under way: the one that runs, when it is
// the only one, and the paths of those that handed over.
TestRunningCopy::Start *TestRunningCopy::oneRunsTheOthersHandOver(const std::vector<std::unique_ptr<Start>> &starts,
                                                                 QList<QByteArray> *handed)
{
    Start *running = nullptr;
    int runs = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const QByteArray line = starts[i]->line();
        if (line == "running") {
            running = starts[i].get();
            ++runs;
        } else if (line == "handed") {
            *handed << "/d/" + QByteArray::number(qulonglong(i));
        } else {
            qWarning("a start ended: %s", line.constData());
        }
    }
    return runs == 1 ? running : nullptr;
}

void TestRunningCopy::handsOverAcrossEnvironments_data()
{
    QTest::addColumn<bool>("firstHasRuntime");
    QTest::addColumn<bool>("secondHasRuntime");
    QTest::addColumn<bool>("secondOtherTemporary");
    // The first start's runtime folder, if any, and temporary folder lie too
    // deep for a socket's path.
    QTest::addColumn<bool>("firstFoldersTooDeep");
    QTest::newRow("same environment") << true << true << false << false;
    QTest::newRow("other temporary folder") << true << true << true << false;
    QTest::newRow("other runtime folder") << true << false << false << false;
    QTest::newRow("no runtime folder, then one") << false << true << true << false;
    QTest::newRow("no runtime folder, the temporary one too deep") << false << false << false << true;
    QTest::newRow("runtime and temporary folders too deep") << true << true << false << true;
}

// Whatever the environment says, one application folder has one copy, and a
// later start hands its paths over as bytes, quickly.
void TestRunningCopy::handsOverAcrossEnvironments()
{
    QFETCH(bool, firstHasRuntime);
    QFETCH(bool, secondHasRuntime);
    QFETCH(bool, secondOtherTemporary);
    QFETCH(bool, firstFoldersTooDeep);
    QTemporaryDir otherRuntime;
    QTemporaryDir otherTemporary;

    QProcessEnvironment first = environment(firstHasRuntime ? m_runtime->path() : QString());
    if (firstFoldersTooDeep) {
        // A socket's path holds at most 107 bytes.
        const QString deep(90, QLatin1Char('d'));
        const QString runtime = m_runtime->filePath(deep);
        const QString temporary = m_shared->filePath(deep);
        QVERIFY(QDir().mkdir(runtime) && QDir().mkdir(temporary));
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        if (firstHasRuntime)
            first.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        first.insert(QStringLiteral("TMPDIR"), temporary);
    }
    QCOMPARE(outcome({}, first), QStringLiteral("running"));
    QProcessEnvironment second = environment(secondHasRuntime ? otherRuntime.path() : QString());
    if (secondOtherTemporary)
        second.insert(QStringLiteral("TMPDIR"), otherTemporary.path());
    qint64 elapsed = 0;
    QCOMPARE(outcome({kOddName, "/documents/b.kq4"}, second, &elapsed), QStringLiteral("handed"));
    qInfo("second start handed over in %lld ms", elapsed);
    QVERIFY2(elapsed < kPrompt, qPrintable(QString::number(elapsed)));
    QTRY_COMPARE(m_running.front()->received(), (QList<QByteArray>{kOddName, "/documents/b.kq4"}));
}

void TestRunningCopy::startsAtOnceMakeOneCopy()
{
    std::vector<std::unique_ptr<QTemporaryDir>> temporaries;
    std::vector<std::unique_ptr<Start>> starts;
    for (int i = 0; i < 6; ++i) {
        temporaries.push_back(std::make_unique<QTemporaryDir>());
        QProcessEnvironment each = environment(i % 2 ? m_runtime->path() : QString());
        each.insert(QStringLiteral("TMPDIR"), temporaries.back()->path());
        starts.push_back(launch({"/d/" + QByteArray::number(i)}, each));
    }
    QList<QByteArray> handed;
    Start *running = oneRunsTheOthersHandOver(starts, &handed);
    QVERIFY2(running, "not one copy runs on the folder");
    QCOMPARE(handed.size(), 5);
    QTRY_COMPARE(running->received().size(), handed.size());
    QList<QByteArray> received = running->received();
    std::sort(received.begin(), received.end());
    QCOMPARE(received, handed);
}

void TestRunningCopy::startWhileTheCopyQuitsWaits_data()
{
    QTest::addColumn<int>("starts");
    QTest::newRow("one start") << 1;
    QTest::newRow("two starts") << 2;
}

// The copy that holds the lock has removed its socket's folder but not yet
// let the lock go, as while it quits. A start meanwhile waits for it, then
// runs, or hands over to the start that ran.
void TestRunningCopy::startWhileTheCopyQuitsWaits()
{
    QFETCH(int, starts);
    const QByteArray gone = QFile::encodeName(m_shared->filePath(QStringLiteral("zellaro-Gone00")));
    const QByteArray name = QFile::encodeName(platform::RunningCopy::serverName(m_folder->path()));
    const int lock = writeLock(gone + '/' + name + '\n', true);
    QVERIFY(lock >= 0);
    auto quits = qScopeGuard([lock] { ::close(lock); });
    std::vector<std::unique_ptr<Start>> waiting;
    for (int i = 0; i < starts; ++i)
        waiting.push_back(launch({"/d/" + QByteArray::number(i)}));
    QTest::qWait(1000);
    for (const std::unique_ptr<Start> &start : waiting) {
        start->output += start->process.readAllStandardOutput();
        QVERIFY2(start->output.isEmpty(), start->output.constData());
        QCOMPARE(start->process.state(), QProcess::Running);
    }
    quits.dismiss();
    ::close(lock);

    QList<QByteArray> handed;
    Start *running = oneRunsTheOthersHandOver(waiting, &handed);
    QVERIFY2(running, "not one copy runs on the folder");
    QCOMPARE(handed.size(), starts - 1);
    QTRY_COMPARE(running->received(), handed);
}

// A copy killed outright leaves its lock file and socket; neither delays the
// next start, and the rule still holds after it.
void TestRunningCopy::crashedCopyLeavesNoObstacle()
{
    std::unique_ptr<Start> crashed = launch({});
    QCOMPARE(crashed->line(), QByteArray("running"));
    const QByteArray socket = published();
    QVERIFY(!socket.isEmpty());
    crashed->process.kill();
    crashed->process.waitForFinished();
    QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(socket)));
    QVERIFY(QFile::exists(QString::fromLocal8Bit(lockPath())));

    qint64 elapsed = 0;
    QCOMPARE(outcome({}, {}, &elapsed), QStringLiteral("running"));
    QVERIFY2(elapsed < kPrompt, qPrintable(QString::number(elapsed)));
    // The next copy clears the crashed one's socket and folder away.
    QVERIFY(!QFileInfo::exists(QString::fromLocal8Bit(folderOf(socket))));
    QCOMPARE(outcome({"/d/a.kq4"}), QStringLiteral("handed"));
    QTRY_COMPARE(m_running.front()->received(), QList<QByteArray>{"/d/a.kq4"});

    // A copy that quits takes its socket, its folder and lock file with it.
    const QByteArray own = published();
    QVERIFY(!own.isEmpty() && own != socket);
    m_running.clear();
    QVERIFY(!QFileInfo::exists(QString::fromLocal8Bit(own)));
    QVERIFY(!QFileInfo::exists(QString::fromLocal8Bit(folderOf(own))));
    QVERIFY(!QFile::exists(QString::fromLocal8Bit(lockPath())));
}

void TestRunningCopy::lockIsReadableByTheUserAlone()
{
    // One left readable to all by an older copy, as a crash would leave it.
    QFile left(QString::fromLocal8Bit(lockPath()));
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.close();
    QVERIFY(::chmod(lockPath().constData(), 0644) == 0);
    std::unique_ptr<Start> running = launch({});
    QCOMPARE(running->line(), QByteArray("running"));
    QVERIFY(!published().isEmpty());
    struct stat info {};
    QVERIFY(::stat(lockPath().constData(), &info) == 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
    running->process.kill();
    running->process.waitForFinished();
}

void TestRunningCopy::quittingCopyLeavesALaterCopysLock_data()
{
    QTest::addColumn<bool>("hasRuntime");
    QTest::newRow("with a runtime folder") << true;
    QTest::newRow("without a runtime folder") << false;
}

// The lock file removed under a running copy lets a second copy make it
// again and run. The first one, quitting, leaves the second's lock file and
// socket alone: later starts still reach the second and no third copy runs.
void TestRunningCopy::quittingCopyLeavesALaterCopysLock()
{
    QFETCH(bool, hasRuntime);
    const QProcessEnvironment each = environment(hasRuntime ? m_runtime->path() : QString());
    QCOMPARE(outcome({}, each), QStringLiteral("running"));
    QVERIFY(QFile::remove(QString::fromLocal8Bit(lockPath())));
    QCOMPARE(outcome({}, each), QStringLiteral("running"));
    const QByteArray second = published();

    m_running.erase(m_running.begin());
    QVERIFY2(QFile::exists(QString::fromLocal8Bit(lockPath())), "the second copy's lock file went with the first");
    QCOMPARE(published(), second);
    QCOMPARE(outcome({"/d/a.kq4"}, each), QStringLiteral("handed"));
    QTRY_COMPARE(m_running.front()->received(), QList<QByteArray>{"/d/a.kq4"});
}

void TestRunningCopy::leftoverGoesOnlyWhenPlainlyACopysOwn_data()
{
    QTest::addColumn<QString>("folder"); // its name in the temporary folder
    QTest::addColumn<QString>("kind");   // "own", "wide", "stranger's", "link"
    QTest::addColumn<bool>("goes");
    QTest::newRow("a copy's own") << "zellaro-Ab3xY9" << "own" << true;
    QTest::newRow("another name") << "zellaro-keep" << "own" << false;
    QTest::newRow("open to the group") << "zellaro-Ab3xY9" << "wide" << false;
    QTest::newRow("another account's") << "zellaro-Ab3xY9" << "stranger's" << false;
    QTest::newRow("link to a folder of the user's") << "zellaro-Ab3xY9" << "link" << false;
}

// The lock file, free, names a crashed copy's socket. The next copy removes
// that socket and its folder only when the folder is plainly one a copy made:
// the user's alone, under such a name. Anything else it leaves as it is.
void TestRunningCopy::leftoverGoesOnlyWhenPlainlyACopysOwn()
{
    QFETCH(QString, folder);
    QFETCH(QString, kind);
    QFETCH(bool, goes);
    const QByteArray path = QFile::encodeName(m_shared->filePath(folder));
    const QByteArray target = QFile::encodeName(m_shared->filePath(QStringLiteral("target")));
    const QByteArray name = QFile::encodeName(platform::RunningCopy::serverName(m_folder->path()));
    const QByteArray made = kind == QLatin1String("link") ? target : path;
    std::unique_ptr<Stranger> stranger;
    if (kind == QLatin1String("stranger's")) {
        if (::geteuid() != 0)
            QSKIP("needs root to act as a second account");
        stranger = std::make_unique<Stranger>(std::vector<Stranger::Step>{{Stranger::Kind::MakeFolder, path}});
        QVERIFY(stranger->ready());
    } else {
        QVERIFY(::mkdir(made.constData(), 0700) == 0);
        QVERIFY(::chmod(made.constData(), kind == QLatin1String("wide") ? 0750 : 0700) == 0);
    }
    if (kind == QLatin1String("link"))
        QVERIFY(::symlink(target.constData(), path.constData()) == 0);
    // The socket is the user's in every case: root may leave one even in the
    // other account's folder.
    const int dead = listenAt(made + '/' + name);
    QVERIFY(dead >= 0);
    ::close(dead);
    QFile lock(QString::fromLocal8Bit(lockPath()));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    QVERIFY(lock.write(path + '/' + name + '\n') > 0);
    lock.close();

    QCOMPARE(outcome({}), QStringLiteral("running"));
    struct stat info {};
    QCOMPARE(::lstat(path.constData(), &info) != 0, goes);
    QCOMPARE(::lstat((path + '/' + name).constData(), &info) != 0, goes);
}

void TestRunningCopy::strangerListeningReceivesNothing_data()
{
    QTest::addColumn<QString>("runtime"); // "own", "none", "stranger's", "link", "open"
    QTest::addColumn<QString>("listensIn"); // "temporary", "runtime"
    QTest::addColumn<QString>("secondStart");
    QTest::newRow("on the name in the temporary folder") << "none" << "temporary" << "handed";
    QTest::newRow("with the runtime folder, on the temporary name") << "own" << "temporary" << "handed";
    QTest::newRow("in a runtime folder of the stranger's") << "stranger's" << "runtime" << "handed";
    QTest::newRow("in a runtime folder linked to the stranger's") << "link" << "runtime" << "handed";
    QTest::newRow("in a runtime folder open to all") << "open" << "runtime" << "handed";
}

// Another account listening where a start might look never gets a path, and
// the user's start still becomes the running copy.
void TestRunningCopy::strangerListeningReceivesNothing()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as a second account");
    QFETCH(QString, runtime);
    QFETCH(QString, listensIn);
    QFETCH(QString, secondStart);

    const QString name = platform::RunningCopy::serverName(m_folder->path());
    const QString strangersFolder = m_shared->filePath(QStringLiteral("strangers"));
    const QString link = m_shared->filePath(QStringLiteral("link"));
    const QString open = m_runtime->filePath(QStringLiteral("open"));
    QString runtimeFolder = m_runtime->path();
    std::vector<Stranger::Step> steps;
    if (runtime == QLatin1String("none")) {
        runtimeFolder.clear();
    } else if (runtime == QLatin1String("stranger's")) {
        steps.push_back({Stranger::Kind::MakeFolder, QFile::encodeName(strangersFolder)});
        runtimeFolder = strangersFolder;
    } else if (runtime == QLatin1String("link")) {
        steps.push_back({Stranger::Kind::MakeFolder, QFile::encodeName(strangersFolder)});
        QVERIFY(QFile::link(strangersFolder, link));
        runtimeFolder = link;
    } else if (runtime == QLatin1String("open")) {
        QVERIFY(QDir().mkdir(open));
        QVERIFY(openToAll(m_runtime->path()) && openToAll(open));
        runtimeFolder = open;
    }
    if (listensIn == QLatin1String("temporary")) {
        steps.push_back({Stranger::Kind::Listen, QFile::encodeName(m_shared->filePath(name))});
    } else {
        steps.push_back({Stranger::Kind::Listen, QFile::encodeName(runtimeFolder + QLatin1Char('/') + name)});
    }
    Stranger stranger(steps);
    QVERIFY2(stranger.ready(), "the other account could not set up");

    QCOMPARE(outcome({"/d/first.kq4"}, environment(runtimeFolder)), QStringLiteral("running"));
    qint64 elapsed = 0;
    QCOMPARE(outcome({"/d/second.kq4"}, environment(runtimeFolder), &elapsed), secondStart);
    QVERIFY2(elapsed < kPrompt, qPrintable(QString::number(elapsed)));
    if (secondStart == QLatin1String("handed"))
        QTRY_COMPARE(m_running.front()->received(), QList<QByteArray>{"/d/second.kq4"});
    QCOMPARE(stranger.finish().first, QByteArray());
}

void TestRunningCopy::strangerAtTheOldFolderNameBlocksNothing_data()
{
    QTest::addColumn<QString>("plant");
    QTest::newRow("a folder of the other account's, listened on") << "folder";
    QTest::newRow("a link to such a folder") << "link";
    QTest::newRow("a plain file") << "file";
}

// Without a runtime folder, another account takes the name in the temporary
// folder a socket folder of the user's once had, zellaro-<uid>, first. The
// user's copy still runs, hands over and tells the other account nothing.
void TestRunningCopy::strangerAtTheOldFolderNameBlocksNothing()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as a second account");
    QFETCH(QString, plant);
    const QByteArray old = QFile::encodeName(m_shared->filePath(QStringLiteral("zellaro-%1").arg(::geteuid())));
    const QByteArray strangers = QFile::encodeName(m_shared->filePath(QStringLiteral("strangers")));
    const QByteArray name = QFile::encodeName(platform::RunningCopy::serverName(m_folder->path()));
    std::vector<Stranger::Step> steps;
    if (plant == QLatin1String("folder")) {
        steps = {{Stranger::Kind::MakeFolder, old}, {Stranger::Kind::Listen, old + '/' + name}};
    } else if (plant == QLatin1String("link")) {
        steps = {{Stranger::Kind::MakeFolder, strangers},
                 {Stranger::Kind::Listen, strangers + '/' + name},
                 {Stranger::Kind::MakeLink, old, strangers}};
    } else {
        steps = {{Stranger::Kind::MakeFile, old}};
    }
    Stranger stranger(steps);
    QVERIFY2(stranger.ready(), "the other account could not set up");

    QCOMPARE(outcome({"/d/first.kq4"}, environment(QString())), QStringLiteral("running"));
    qint64 elapsed = 0;
    QCOMPARE(outcome({"/d/second.kq4"}, environment(QString()), &elapsed), QStringLiteral("handed"));
    QVERIFY2(elapsed < kPrompt, qPrintable(QString::number(elapsed)));
    QTRY_COMPARE(m_running.front()->received(), QList<QByteArray>{"/d/second.kq4"});
    QCOMPARE(stranger.finish().first, QByteArray());
}

void TestRunningCopy::refusedStartNamesTheCause_data()
{
    QTest::addColumn<QString>("folder");   // of the socket the lock names: "none", "private", "group", "open",
                                           // "stranger's", "link" (to a private one)
    QTest::addColumn<QString>("listener"); // "none", "own", "stranger"
    QTest::addColumn<QString>("expected");
    QTest::newRow("no socket named") << "none" << "none" << "no channel";
    QTest::newRow("nobody listens in the user's private folder") << "private" << "none" << "no answer";
    QTest::newRow("another account listens in a folder open to all") << "open" << "stranger" << "foreign";
    QTest::newRow("another account listens in the user's private folder") << "private" << "stranger" << "foreign";
    QTest::newRow("another account listens in its own folder") << "stranger's" << "stranger" << "foreign";
    QTest::newRow("the user listens in a folder the group may enter") << "group" << "own" << "foreign";
    QTest::newRow("the user listens through a link") << "link" << "own" << "foreign";
}

// A copy that holds the lock names in the lock file a socket through which
// the documents cannot go: the start says why, and whoever listens there is
// told nothing. Only a copy that does not answer keeps the start waiting.
void TestRunningCopy::refusedStartNamesTheCause()
{
    QFETCH(QString, folder);
    QFETCH(QString, listener);
    QFETCH(QString, expected);
    if (listener == QLatin1String("stranger") && ::geteuid() != 0)
        QSKIP("needs root to act as a second account");
    const QByteArray name = QFile::encodeName(platform::RunningCopy::serverName(m_folder->path()));
    const QByteArray shared = QFile::encodeName(m_shared->path());
    // Every folder bears the name of a socket folder of ours: only its owner
    // and rights tell it apart.
    const QByteArray made = shared + (folder == QLatin1String("stranger's") ? "/zellaro-Str4ng" : "/zellaro-Pr1vat");
    QByteArray named = folder == QLatin1String("open") ? shared + "/zellaro-0pen00" : made;
    const bool users = folder == QLatin1String("private") || folder == QLatin1String("group")
                       || folder == QLatin1String("link");
    std::vector<Stranger::Step> steps;
    if (folder == QLatin1String("stranger's"))
        steps.push_back({Stranger::Kind::MakeFolder, made});
    if (folder == QLatin1String("open"))
        QVERIFY(::mkdir(named.constData(), 0700) == 0 && ::chmod(named.constData(), 01777) == 0);
    // Only root can let another account listen in a private folder of the
    // user's: it is open while the other account sets up.
    if (users)
        QVERIFY(::mkdir(made.constData(), 0777) == 0 && ::chmod(made.constData(), 0777) == 0);
    if (folder == QLatin1String("link")) {
        named = shared + "/zellaro-L1nk00";
        QVERIFY(::symlink(made.constData(), named.constData()) == 0);
    }
    if (listener == QLatin1String("stranger"))
        steps.push_back({Stranger::Kind::Listen, named + '/' + name});
    Stranger stranger(steps);
    QVERIFY2(steps.empty() || stranger.ready(), "the other account could not set up");
    if (users)
        QVERIFY(::chmod(made.constData(), folder == QLatin1String("group") ? 0750 : 0700) == 0);
    const int own = listener == QLatin1String("own") ? listenAt(made + '/' + name) : -1;
    QVERIFY(listener != QLatin1String("own") || own >= 0);

    const int lock = writeLock((folder == QLatin1String("none") ? QByteArray() : named + '/' + name) + '\n', true);
    QVERIFY(lock >= 0);

    qint64 elapsed = 0;
    QCOMPARE(outcome({"/d/secret.kq4"}, {}, &elapsed), expected);
    if (expected != QLatin1String("no answer"))
        QVERIFY2(elapsed < kPrompt, qPrintable(QString::number(elapsed)));
    ::close(lock);
    if (own >= 0) {
        QVERIFY2(!called(own), "the start called at a socket it had no business with");
        ::close(own);
    }
    QCOMPARE(stranger.finish().first, QByteArray());
}

void TestRunningCopy::lockNamingNoChannelOfOursIsLeftAlone_data()
{
    QTest::addColumn<bool>("held");         // by a running copy, else left by a crashed one
    QTest::addColumn<QByteArray>("folder"); // made private in the temporary folder
    QTest::addColumn<QByteArray>("socket"); // the user's socket in it, if any: listened on while held, else dead
    QTest::addColumn<QByteArray>("named");  // the lock file's line: @ the temporary folder, # the socket's name
    QTest::addColumn<QString>("expected");
    const QByteArray ours = "zellaro-Ab3xY9";
    QTest::newRow("left: a path cut short by a NUL")
        << false << QByteArray("victim") << QByteArray() << QByteArrayLiteral("@/victim\0/zellaro-Ab3xY9/#")
        << "running";
    QTest::newRow("left: a relative path") << false << ours << QByteArray("#") << QByteArray("zellaro-Ab3xY9/#")
                                           << "running";
    QTest::newRow("held: another program's socket in a private folder")
        << true << QByteArray("agent") << QByteArray("S.agent") << QByteArray("@/agent/S.agent") << "no channel";
    QTest::newRow("held: another socket in a folder of ours")
        << true << ours << QByteArray("S.agent") << QByteArray("@/zellaro-Ab3xY9/S.agent") << "no channel";
    QTest::newRow("held: the socket's name in another private folder")
        << true << QByteArray("agent") << QByteArray("#") << QByteArray("@/agent/#") << "no channel";
    QTest::newRow("held: the form a copy writes")
        << true << ours << QByteArray("#") << QByteArray("@/zellaro-Ab3xY9/#") << "handed";
}

// The lock file is the user's own, yet a start calls at, and a copy clears
// away, only a socket of the form a copy publishes. Whatever else the line
// names is neither sent the paths nor removed.
void TestRunningCopy::lockNamingNoChannelOfOursIsLeftAlone()
{
    QFETCH(bool, held);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, socket);
    QFETCH(QByteArray, named);
    QFETCH(QString, expected);
    const QByteArray name = QFile::encodeName(platform::RunningCopy::serverName(m_folder->path()));
    const QByteArray shared = QFile::encodeName(m_shared->path());
    const QByteArray made = shared + '/' + folder;
    QVERIFY(::mkdir(made.constData(), 0700) == 0 && ::chmod(made.constData(), 0700) == 0);
    const QByteArray socketPath = made + '/' + QByteArray(socket).replace('#', name);
    int listener = -1;
    if (!socket.isEmpty()) {
        listener = listenAt(socketPath);
        QVERIFY(listener >= 0);
        if (!held) {
            ::close(listener);
            listener = -1;
        }
    }
    const auto closing = qScopeGuard([listener] {
        if (listener >= 0)
            ::close(listener);
    });
    const int lock = writeLock(named.replace('@', shared).replace('#', name) + '\n', held);
    QVERIFY(lock >= 0);
    const auto quits = qScopeGuard([lock] { ::close(lock); });

    qint64 elapsed = 0;
    QCOMPARE(outcome({"/d/secret.kq4"}, {}, &elapsed), expected);
    if (expected != QLatin1String("handed"))
        QVERIFY2(elapsed < kPrompt, qPrintable(QString::number(elapsed)));
    struct stat info {};
    QVERIFY2(::lstat(made.constData(), &info) == 0, "a folder the lock file named was removed");
    if (!socket.isEmpty())
        QVERIFY2(::lstat(socketPath.constData(), &info) == 0, "a socket the lock file named was removed");
    if (listener >= 0)
        QCOMPARE(called(listener), expected == QLatin1String("handed"));
}

void TestRunningCopy::requestNotFromAStartIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected"); // what the sender meets: "hung up", "waiting"
    QByteArray claimsThree = request({"/d/a.kq4"});
    claimsThree[3] = 3;
    QTest::newRow("a name the copy's folder would resolve") << request({"zellaroundo.kq4"}) << "hung up";
    QTest::newRow("a relative name after an absolute one") << request({"/d/a.kq4", "zellaroundo.kq4"}) << "hung up";
    QTest::newRow("an empty path") << request({QByteArray("")}) << "hung up";
    QTest::newRow("a null path") << request({QByteArray()}) << "hung up";
    QTest::newRow("a count no request can hold") << QByteArray("\xff\xff\xff\xfe", 4) << "hung up";
    QTest::newRow("a path longer than any request") << QByteArray("\0\0\0\1\0\x20\0\0/", 9) << "hung up";
    QTest::newRow("bytes past the list") << request({"/d/a.kq4"}) + "/d/b.kq4" << "hung up";
    QTest::newRow("fewer paths than counted, so far") << claimsThree << "waiting";
}

// A process of the user's own that sends the running copy what no start
// sends is hung up on, unanswered, or left waiting for the rest. The copy
// opens none of its paths, and goes on taking a start's.
void TestRunningCopy::requestNotFromAStartIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(outcome({}), QStringLiteral("running"));
    sockaddr_un un{};
    QVERIFY(address(published(), un));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    QVERIFY(::connect(fd, reinterpret_cast<sockaddr *>(&un), sizeof un) == 0);
    QCOMPARE(::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), ssize_t(bytes.size()));

    pollfd wait{fd, POLLIN, 0};
    QString met = QStringLiteral("waiting");
    char answer = 0;
    if (::poll(&wait, 1, expected == QLatin1String("waiting") ? 500 : 10000) == 1)
        met = ::read(fd, &answer, 1) == 1 ? QStringLiteral("answered") : QStringLiteral("hung up");
    QCOMPARE(met, expected);
    QCOMPARE(outcome({"/d/mine.kq4"}), QStringLiteral("handed"));
    QTRY_COMPARE(m_running.front()->received(), QList<QByteArray>{"/d/mine.kq4"});
}

void TestRunningCopy::lockPlaceNotAPlainFileOfOwn_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("expected");
    QTest::newRow("FIFO") << "fifo" << "unsafe";
    QTest::newRow("link to a file of the user's") << "link" << "unsafe";
    QTest::newRow("link to nothing") << "dangling" << "unsafe";
    QTest::newRow("folder") << "folder" << "unsafe";
    QTest::newRow("file of another account") << "stranger's" << "unsafe";
    QTest::newRow("FIFO at the temporary folder's lock name") << "temporary fifo" << "running";
}

// Whatever stands in the lock file's place neither blocks the start nor
// sends its lock elsewhere: the start says so, or never looks there.
void TestRunningCopy::lockPlaceNotAPlainFileOfOwn()
{
    QFETCH(QString, place);
    QFETCH(QString, expected);
    const QString lock = QString::fromLocal8Bit(lockPath());
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    std::unique_ptr<Stranger> stranger;
    if (place == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(lockPath().constData(), 0600) == 0);
    } else if (place == QLatin1String("link")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
        file.close();
        QVERIFY(QFile::link(target, lock));
    } else if (place == QLatin1String("dangling")) {
        QVERIFY(QFile::link(target, lock));
    } else if (place == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(lock));
    } else if (place == QLatin1String("stranger's")) {
        if (::geteuid() != 0)
            QSKIP("needs root to act as a second account");
        QVERIFY(openToAll(m_folder->path()));
        stranger = std::make_unique<Stranger>(std::vector<Stranger::Step>{{Stranger::Kind::MakeFile, lockPath()}});
        QVERIFY(stranger->ready());
    } else {
        const QString name = platform::RunningCopy::serverName(m_folder->path()) + QStringLiteral(".lock");
        QVERIFY(::mkfifo(QFile::encodeName(m_shared->filePath(name)).constData(), 0600) == 0);
    }

    std::unique_ptr<Start> start = launch({"/d/a.kq4"}, environment(QString()));
    const bool ended = start->process.waitForFinished(10000) || expected == QLatin1String("running");
    QVERIFY2(ended, "the start blocked");
    QCOMPARE(QString::fromLatin1(start->line()), expected);
    if (place == QLatin1String("link")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    }
    if (place == QLatin1String("dangling"))
        QVERIFY(!QFileInfo::exists(target));
    if (expected == QLatin1String("running"))
        m_running.push_back(std::move(start));
}

// Another account's lock file and dead socket at the names a start once used
// neither delay a start nor let a second copy run beside the first.
void TestRunningCopy::strangersLockAndDeadSocketChangeNothing()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as a second account");
    const QString name = platform::RunningCopy::serverName(m_folder->path());
    Stranger stranger({{Stranger::Kind::MakeFile, QFile::encodeName(m_shared->filePath(name + QStringLiteral(".lock")))},
                       {Stranger::Kind::LeaveDeadSocket, QFile::encodeName(m_shared->filePath(name))}});
    QVERIFY(stranger.ready());

    for (const QString &runtime : {QString(), m_runtime->path()}) {
        qint64 elapsed = 0;
        QCOMPARE(outcome({}, environment(runtime), &elapsed), QStringLiteral("running"));
        QVERIFY2(elapsed < kPrompt, qPrintable(QString::number(elapsed)));
        QCOMPARE(outcome({"/d/a.kq4"}, environment(runtime)), QStringLiteral("handed"));
        QTRY_COMPARE(m_running.front()->received(), QList<QByteArray>{"/d/a.kq4"});
        m_running.clear();
    }
}

// Another account that reaches the running copy's socket is hung up on, unheard.
void TestRunningCopy::connectionFromStrangerIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as a second account");
    QCOMPARE(outcome({}), QStringLiteral("running"));
    const QByteArray socket = published();
    QVERIFY(!socket.isEmpty());
    // Only root can give another account a way in: a second name for the
    // socket, in a folder open to all, and the socket open to all.
    const QByteArray door = QFile::encodeName(m_shared->filePath(QStringLiteral("door")));
    QVERIFY(::link(socket.constData(), door.constData()) == 0);
    QVERIFY(::chmod(door.constData(), 0777) == 0);

    Stranger stranger({{Stranger::Kind::Connect, door, request({"/d/stranger.kq4"})}});
    QVERIFY(stranger.ready());
    // A start of the user's after it is heard, and only it.
    QCOMPARE(outcome({"/d/mine.kq4"}), QStringLiteral("handed"));
    QTRY_COMPARE(m_running.front()->received(), QList<QByteArray>{"/d/mine.kq4"});
    // Hung up on, without the answer a request gets.
    QCOMPARE(stranger.finish().second, QByteArray());
    QCOMPARE(m_running.front()->received(), QList<QByteArray>{"/d/mine.kq4"});
}

QTEST_GUILESS_MAIN(TestRunningCopy)
#include "tst_runningcopy.moc"
