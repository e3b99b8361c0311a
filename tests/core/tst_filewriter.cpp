#include "platform/filewriter.h"
#include "platform/folderitem.h"
#include "platform/sharedfolder.h"
#include "failingsync.h"
#include "otheraccount.h"
#include "ownedfiles.h"
#include "readonlyfolder.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <acl/libacl.h>
#include <climits>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Outcome = platform::FileWriter::Outcome;
using Stage = platform::FileWriter::Stage;
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Stage)

// The save's file and folder syncs, by the name each reached, while a test
// listens.
namespace {
QStringList *g_synced = nullptr;

void recordSync(int fd)
{
    if (!g_synced)
        return;
    char name[PATH_MAX] = {};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t size = ::readlink(link.constData(), name, sizeof name - 1);
    g_synced->push_back(size > 0 ? QFile::decodeName(QByteArray(name, int(size))) : QStringLiteral("(unknown)"));
}

template <typename Call>
Call realCall(const char *name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = realCall<int (*)(int)>("fsync");
    recordSync(fd);
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = realCall<int (*)(int)>("fdatasync");
    recordSync(fd);
    return real(fd);
}

// Closes of the files whose path starts so report an error, as a network
// file system may, while a test sets it; the file is closed all the same.
namespace {
QByteArray g_failClosesOf;
} // namespace

extern "C" int close(int fd)
{
    static const auto real = realCall<int (*)(int)>("close");
    bool fail = false;
    if (!g_failClosesOf.isEmpty()) {
        char name[PATH_MAX] = {};
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t size = ::readlink(link.constData(), name, sizeof name - 1);
        fail = size > 0 && QByteArray(name, int(size)).startsWith(g_failClosesOf);
    }
    const int closed = real(fd);
    if (!fail || closed != 0)
        return closed;
    errno = EIO;
    return -1;
}

class TestFileWriter : public QObject {
    Q_OBJECT
private slots:
    void walkEndsAtTheName_data();
    void walkEndsAtTheName();
    void syncOrder_data();
    void syncOrder();
    void leftoverSaysWhoseItIs_data();
    void leftoverSaysWhoseItIs();
    void copyWithoutItsNameLeavesNothing_data();
    void copyWithoutItsNameLeavesNothing();
    void linkFollowedOnlyFromItsOwner_data();
    void linkFollowedOnlyFromItsOwner();
    void folderLinkFollowedOnlyFromItsOwner_data();
    void folderLinkFollowedOnlyFromItsOwner();
    void copyGrantsNoMoreThanTheDocument_data();
    void copyGrantsNoMoreThanTheDocument();
    void plantedCopyNameIsNoCopy_data();
    void plantedCopyNameIsNoCopy();
    void copyFoundFromEveryName_data();
    void copyFoundFromEveryName();
    void copyFoundThroughRelativeLinks();
    void failedCloseIsNoWrite_data();
    void failedCloseIsNoWrite();
    void newFileGrantsNoMoreThanTheDocument_data();
    void newFileGrantsNoMoreThanTheDocument();
    void saveStaysInTheFolderExamined_data();
    void saveStaysInTheFolderExamined();
    void memberFolderInPlaceOfTheUsers();
};

namespace {

using namespace testaccounts;
using fixture::createFile;
using fixture::fileContents;
using fixture::setAccess;

// An account in the user's group, beside the user.
constexpr uid_t kThird = 64103;

QByteArray contents(const QByteArray &path)
{
    return fileContents(QFile::decodeName(path));
}

// Every entry of the folder, hidden ones and those that are no file too.
QStringList entriesIn(const QByteArray &folder)
{
    return QDir(QFile::decodeName(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray canonical(const QTemporaryDir &folder)
{
    return QFile::encodeName(QFileInfo(folder.path()).canonicalFilePath());
}

// The name of a temporary file a save makes beside the path.
QString temporaryOf(const QByteArray &path)
{
    return QRegularExpression::escape(QFile::decodeName(path)) + QStringLiteral("\\.zellaro-[A-Za-z0-9]{6}");
}

// The stage at which the hook acts, and the name it moves over another.
Stage g_at = Stage::CopyKept;
QByteArray g_moveFrom;
QByteArray g_moveTo;

void killAt(Stage reached)
{
    if (reached == g_at)
        ::raise(SIGKILL);
}

void moveAt(Stage reached)
{
    if (reached == g_at)
        ::rename(g_moveFrom.constData(), g_moveTo.constData());
}

// The stages at which the user's save waits while the other account acts,
// and the pipes to it and back.
QList<Stage> g_waitAt;
int g_toOther = -1;
int g_fromOther = -1;

void waitForOther(Stage reached)
{
    const char stage = char(reached);
    char done = 0;
    if (g_waitAt.contains(reached) && ::write(g_toOther, &stage, 1) == 1)
        (void)::read(g_fromOther, &done, 1);
}

// The test's accounts (see testaccounts), which a child enters to run a body.
class Accounts {
public:
    // Runs body as the user; at each of the stages its save reaches among
    // those given, the save waits while act(stage) runs as the other
    // account. The body's result (-1 when it did not end normally), and the
    // sum of the act's.
    template <typename Body, typename Act>
    std::pair<int, int> asUserWhileOtherActs(const QList<Stage> &stages, Body body, Act act) const
    {
        int up[2] = {-1, -1};
        int down[2] = {-1, -1};
        if (::pipe2(up, O_CLOEXEC) != 0 || ::pipe2(down, O_CLOEXEC) != 0)
            return {-1, -1};
        const pid_t user = ::fork();
        if (user == 0) {
            ::close(up[0]);
            ::close(down[1]);
            g_waitAt = stages;
            g_toOther = up[1];
            g_fromOther = down[0];
            if (!m_database.enter() || !becomeAccount(kUser, kUserGroup, {kUserGroup, kTools}))
                ::_exit(255);
            platform::FileWriter::stageHook = waitForOther;
            ::_exit(body());
        }
        ::close(up[1]);
        ::close(down[0]);
        int acted = 0;
        char stage = 0;
        while (user > 0 && ::read(up[0], &stage, 1) == 1) {
            acted += asOther([&] { return act(Stage(stage)); });
            (void)::write(down[1], "", 1);
        }
        ::close(up[0]);
        ::close(down[1]);
        int status = 0;
        if (user < 0 || ::waitpid(user, &status, 0) != user || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
            return {-1, acted};
        return {WEXITSTATUS(status), acted};
    }

    template <typename Body>
    int asUser(Body body) const
    {
        return inChildProcess(
            [this] { return m_database.enter() && becomeAccount(kUser, kUserGroup, {kUserGroup, kTools}); }, body);
    }
    template <typename Body>
    int asOther(Body body) const
    {
        return inChildProcess(
            [this] { return m_database.enter() && becomeAccount(kOther, kOtherGroup, {kOtherGroup, kTools}); },
            body);
    }

private:
    AccountDatabase m_database{kAccounts, kGroups};
};

// A folder given to the owner, group and mode (by default one the tools group
// shares), beside the user's private folder and keep folder.
struct TestFolders {
    explicit TestFolders(uid_t sharedOwner, gid_t group = kTools, mode_t mode = 02770)
    {
        ready = setAccess(folder, sharedOwner, group, mode) && setAccess(mine, kUser, kUserGroup, 0700)
                && setAccess(keepFolder, kUser, kUserGroup, 0700);
    }
    QTemporaryDir shared;
    QTemporaryDir home;
    QTemporaryDir keep;
    const QByteArray folder = QFile::encodeName(shared.path());
    const QByteArray mine = QFile::encodeName(home.path());
    const QByteArray keepFolder = QFile::encodeName(keep.path());
    bool ready = false;
};

} // namespace

void TestFileWriter::walkEndsAtTheName_data()
{
    QTest::addColumn<QByteArray>("path");   // from the test's folder, which is the current one
    QTest::addColumn<QByteArray>("folder"); // where the walk ends, from there; none: nowhere
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("a bare name") << QByteArray("doc.kq4") << QByteArray(".") << QByteArray("doc.kq4");
    QTest::newRow("dots and doubled slashes") << QByteArray("./sub//doc.kq4") << QByteArray("sub")
                                              << QByteArray("doc.kq4");
    QTest::newRow("up from a folder") << QByteArray("sub/deep/../doc.kq4") << QByteArray("sub")
                                      << QByteArray("doc.kq4");
    QTest::newRow("up from the start") << QByteArray("../here/sub/doc.kq4") << QByteArray("sub")
                                       << QByteArray("doc.kq4");
    // ".." after a link leads up from where the link leads, as the kernel goes.
    QTest::newRow("up through a link") << QByteArray("deeplink/../doc.kq4") << QByteArray("sub")
                                       << QByteArray("doc.kq4");
    QTest::newRow("a link at the name leads on") << QByteArray("dangling.kq4") << QByteArray("sub")
                                                 << QByteArray("fresh.kq4");
    QTest::newRow("an absolute link") << QByteArray("absolute.kq4") << QByteArray("sub/deep") << QByteArray("x.kq4");
    QTest::newRow("a folder") << QByteArray("sub/") << QByteArray() << QByteArray();
    QTest::newRow("a folder by its dots") << QByteArray("sub/..") << QByteArray() << QByteArray();
    QTest::newRow("a file taken for a folder") << QByteArray("file.kq4/doc.kq4") << QByteArray() << QByteArray();
    QTest::newRow("a missing folder") << QByteArray("missing/doc.kq4") << QByteArray() << QByteArray();
    QTest::newRow("a link to itself") << QByteArray("loop.kq4") << QByteArray() << QByteArray();
    QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray();
}

// The walk ends in the folder that holds the file the path names, as the
// system would reach it, and holds that folder open; or nowhere.
void TestFileWriter::walkEndsAtTheName()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QTemporaryDir top;
    const QByteArray base = canonical(top) + "/here";
    QCOMPARE(::mkdir(base.constData(), 0700), 0);
    QCOMPARE(::mkdir((base + "/sub").constData(), 0700), 0);
    QCOMPARE(::mkdir((base + "/sub/deep").constData(), 0700), 0);
    QVERIFY(createFile(base + "/file.kq4", "file\r", ::geteuid(), ::getegid(), 0600));
    QCOMPARE(::symlink("sub/deep", (base + "/deeplink").constData()), 0);
    QCOMPARE(::symlink("sub/fresh.kq4", (base + "/dangling.kq4").constData()), 0);
    QCOMPARE(::symlink((base + "/sub/deep/x.kq4").constData(), (base + "/absolute.kq4").constData()), 0);
    QCOMPARE(::symlink("loop.kq4", (base + "/loop.kq4").constData()), 0);
    const QString here = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QFile::decodeName(base)));
    const auto back = qScopeGuard([&here] { QDir::setCurrent(here); });

    const platform::WalkedPath walked = platform::walkToName(path);
    QVERIFY(walked.refused.isEmpty());
    if (folder.isEmpty()) {
        QVERIFY(!walked.folder.valid());
        return;
    }
    const QByteArray expected = folder == "." ? base : base + '/' + folder;
    QVERIFY(walked.folder.valid());
    QCOMPARE(walked.folderPath, expected);
    QCOMPARE(walked.name, name);
    struct stat held {};
    struct stat there {};
    QCOMPARE(::fstat(walked.folder.get(), &held), 0);
    QCOMPARE(::stat(expected.constData(), &there), 0);
    QCOMPARE(held.st_ino, there.st_ino);
}

void TestFileWriter::syncOrder_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("new file") << "new";
    QTest::newRow("replaced") << "replaced";
    QTest::newRow("written in place") << "two names";
    QTest::newRow("in place, the copy in the keep folder") << "read-only folder";
}

// A save counts as done only once all it wrote is on the disk, in an order
// that a crash between any two syncs cannot undo: a new file, then the
// folder that names it; a copy, then its name, before the document is
// synced.
void TestFileWriter::syncOrder()
{
    QFETCH(QString, file);
    QTemporaryDir documents;
    QTemporaryDir keep;
    const QByteArray folder = canonical(documents);
    const QByteArray keepFolder = canonical(keep);
    const QByteArray path = folder + "/doc.kq4";
    if (file != QLatin1String("new"))
        QVERIFY(createFile(path, "old\r", 0, 0, 0644));
    if (file == QLatin1String("two names"))
        QCOMPARE(::link(path.constData(), (folder + "/also.kq4").constData()), 0);
    std::optional<ReadOnlyFolder> locked;
    if (file == QLatin1String("read-only folder") && !locked.emplace(documents.path()).active())
        QSKIP("the folder could not be made read-only");

    QStringList synced;
    g_synced = &synced;
    const platform::FileWriter::Result written = platform::FileWriter(path, keepFolder, true).write("new\r");
    g_synced = nullptr;
    locked.reset();
    QVERIFY(written);
    QCOMPARE(contents(path), QByteArray("new\r"));

    QStringList expected;
    const QString documentFolder = QRegularExpression::escape(QFile::decodeName(folder));
    const QString keptFolder = QRegularExpression::escape(QFile::decodeName(keepFolder));
    const QString document = QRegularExpression::escape(QFile::decodeName(path));
    if (file == QLatin1String("new") || file == QLatin1String("replaced"))
        expected = {temporaryOf(path), documentFolder};
    else if (file == QLatin1String("two names"))
        expected = {temporaryOf(path), documentFolder, keptFolder, document};
    else
        expected = {temporaryOf(keepFolder + "/doc.kq4"), keptFolder, document};
    QCOMPARE(synced.size(), expected.size());
    for (qsizetype i = 0; i < synced.size(); ++i) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(expected.at(i)));
        QVERIFY2(pattern.match(synced.at(i)).hasMatch(), qPrintable(synced.join(QLatin1Char(' '))));
    }
}

void TestFileWriter::leftoverSaysWhoseItIs_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<Stage>("stage");
    QTest::newRow("replaced, before the rename") << false << Stage::Replacing;
    QTest::newRow("in place, before the copy is named") << true << Stage::CopyMade;
}

// What a save killed half-way leaves beside the document carries the
// program's name.
void TestFileWriter::leftoverSaysWhoseItIs()
{
    QFETCH(bool, linked);
    QFETCH(Stage, stage);
    QTemporaryDir documents;
    QTemporaryDir keep;
    const QByteArray folder = QFile::encodeName(documents.path());
    const QByteArray path = folder + "/doc.kq4";
    QVERIFY(createFile(path, "old\r", 0, 0, 0644));
    QStringList names{QStringLiteral("doc.kq4")};
    if (linked) {
        QCOMPARE(::link(path.constData(), (folder + "/also.kq4").constData()), 0);
        names.prepend(QStringLiteral("also.kq4"));
    }
    g_at = stage;
    const int killed = inChildProcess([] { return true; }, [&] {
        platform::FileWriter::stageHook = killAt;
        return platform::FileWriter(path, QFile::encodeName(keep.path()), true).write("new\r") ? 1 : 0;
    });
    QCOMPARE(killed, -1);

    QStringList left = entriesIn(folder);
    for (const QString &name : names)
        QVERIFY(left.removeOne(name));
    QCOMPARE(left.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^doc\\.kq4\\.zellaro-[A-Za-z0-9]{6}$")).match(left.first()).hasMatch(),
             qPrintable(left.first()));
    QCOMPARE(contents(folder + '/' + QFile::encodeName(left.first())),
             linked ? QByteArray("old\r") : QByteArray("new\r"));
    QCOMPARE(contents(path), QByteArray("old\r"));
}

void TestFileWriter::copyWithoutItsNameLeavesNothing_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("copy beside") << false;
    QTest::newRow("copy in the keep folder") << true;
}

// On a file system that neither renames without replacing nor makes a
// second name, a finished copy cannot take its name: the save fails and
// leaves no copy behind, whole or not.
void TestFileWriter::copyWithoutItsNameLeavesNothing()
{
    QFETCH(bool, readOnly);
    QTemporaryDir documents;
    QTemporaryDir keep;
    const QByteArray folder = QFile::encodeName(documents.path());
    const QByteArray path = folder + "/doc.kq4";
    QVERIFY(createFile(path, "old\r", 0, 0, 0644));
    QCOMPARE(::link(path.constData(), (folder + "/also.kq4").constData()), 0);

    const int wrote = inChildProcess(
        [] {
            return failSystemCalls({__NR_renameat2}, EINVAL) && failSystemCalls({__NR_link, __NR_linkat}, EPERM);
        },
        [&] {
            std::optional<ReadOnlyFolder> locked;
            if (readOnly && !locked.emplace(documents.path()).active())
                return 2;
            const platform::FileWriter::Result written =
                platform::FileWriter(path, QFile::encodeName(keep.path()), true).write("new\r");
            return written.outcome == Outcome::Failed ? 0 : 1;
        });
    QCOMPARE(wrote, 0);
    QCOMPARE(entriesIn(folder), QStringList({QStringLiteral("also.kq4"), QStringLiteral("doc.kq4")}));
    QCOMPARE(entriesIn(QFile::encodeName(keep.path())), QStringList());
    QCOMPARE(contents(path), QByteArray("old\r"));
}

void TestFileWriter::linkFollowedOnlyFromItsOwner_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("another member's link") << "other" << Stage::CopyMade << Outcome::LinkRefused;
    QTest::newRow("the user's own link") << "user" << Stage::CopyMade << Outcome::Written;
    QTest::newRow("another's link in a private folder") << "private" << Stage::CopyMade << Outcome::Written;
    // The owner of a folder that others may write is one of them: anyone
    // who may write its parent may have put it there in place of another.
    QTest::newRow("the folder owner's link") << "folder owner" << Stage::CopyMade << Outcome::LinkRefused;
    QTest::newRow("root's link in a member's folder") << "root" << Stage::CopyMade << Outcome::Written;
    // The other member's link takes the document's name as the save goes:
    // a document of one name is replaced, one of two written in place.
    QTest::newRow("swapped after the check, replaced") << "swapped" << Stage::Examined << Outcome::Failed;
    QTest::newRow("swapped before the rename") << "swapped" << Stage::Replacing << Outcome::Failed;
    QTest::newRow("swapped after the check, in place") << "swapped in place" << Stage::Examined << Outcome::Written;
    QTest::newRow("swapped while written in place") << "swapped in place" << Stage::CopyKept << Outcome::Written;
}

// In a folder shared with a group, a link that another member made is never
// followed: the save stops, writes nothing and names the link and its
// owner. A name swapped for such a link during the save changes nothing: the
// file written is the file examined, and a rename does not replace what was
// put there meanwhile.
void TestFileWriter::linkFollowedOnlyFromItsOwner()
{
    QFETCH(QString, link);
    QFETCH(Stage, stage);
    QFETCH(Outcome, outcome);
    if (::geteuid() != 0)
        QSKIP("needs root, to act as other accounts");
    const Accounts accounts;
    // A folder of the other member's tells the user's rule from its owner's.
    const bool othersFolder = link == QLatin1String("folder owner") || link == QLatin1String("user")
                              || link == QLatin1String("root");
    const TestFolders folders(othersFolder ? kOther : kUser);
    QVERIFY(folders.ready);
    const QByteArray &folder = folders.folder;
    const QByteArray &mine = folders.mine;
    const QByteArray secret = mine + "/secret";
    QVERIFY(createFile(secret, "secret\r", kUser, kUserGroup, 0600));
    const QByteArray document = folder + "/doc.kq4";
    QVERIFY(createFile(document, "old\r", kUser, kTools, 0660));
    const bool inPlace = link == QLatin1String("swapped in place");
    const bool swapped = link.startsWith(QLatin1String("swapped"));
    if (inPlace)
        QCOMPARE(::link(document.constData(), (folder + "/also.kq4").constData()), 0);

    // The name the save is given, and who made the link there.
    QByteArray path = document;
    const QByteArray planted = folder + "/.x";
    if (link == QLatin1String("other") || swapped) {
        QCOMPARE(accounts.asOther([&] { return ::symlink(secret.constData(), planted.constData()) == 0 ? 1 : 0; }),
                 1);
        if (!swapped)
            QCOMPARE(accounts.asOther([&] { return ::rename(planted.constData(), document.constData()) == 0 ? 1 : 0; }),
                     1);
    } else {
        path = (link == QLatin1String("private") ? mine : folder) + "/l.kq4";
        QCOMPARE(::symlink(secret.constData(), path.constData()), 0);
        const uid_t owner = link == QLatin1String("user") ? kUser : link == QLatin1String("root") ? 0 : kOther;
        QCOMPARE(::lchown(path.constData(), owner, kOtherGroup), 0);
    }
    const QByteArray refusedLink = swapped ? document : path;

    g_at = stage;
    g_moveFrom = planted;
    g_moveTo = document;
    const int result = accounts.asUser([&] {
        platform::FileWriter::stageHook = moveAt;
        const platform::FileWriter::Result written =
            platform::FileWriter(path, folders.keepFolder, true).write("new\r");
        if (written.outcome == Outcome::LinkRefused
            && (written.link != refusedLink || written.linkOwner != QLatin1String("zellaroother")))
            return 100;
        return int(written.outcome);
    });
    QCOMPARE(result, int(outcome));

    const bool throughOwnLink = outcome == Outcome::Written && !swapped;
    QCOMPARE(contents(secret), throughOwnLink ? QByteArray("new\r") : QByteArray("secret\r"));
    if (link == QLatin1String("other") || swapped)
        QCOMPARE(QFile::symLinkTarget(QFile::decodeName(document)), QFile::decodeName(secret));
    if (inPlace)
        QCOMPARE(contents(folder + "/also.kq4"), QByteArray("new\r"));
    QStringList left = entriesIn(folder);
    left.removeAll(QStringLiteral("also.kq4"));
    left.removeAll(QStringLiteral("l.kq4"));
    QCOMPARE(left, QStringList{QStringLiteral("doc.kq4")});
    QCOMPARE(entriesIn(folders.keepFolder), QStringList());
}

void TestFileWriter::folderLinkFollowedOnlyFromItsOwner_data()
{
    QTest::addColumn<bool>("othersLink");
    QTest::addColumn<QByteArray>("through");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("another member's folder link") << true << QByteArray("proj") << Outcome::LinkRefused;
    QTest::newRow("reached through the user's link") << true << QByteArray("mine/proj") << Outcome::LinkRefused;
    QTest::newRow("the user's own folder link") << false << QByteArray("proj") << Outcome::Written;
    // The name itself is the user's link, into a path through the member's.
    QTest::newRow("the user's link at the name, into it") << true << QByteArray("named") << Outcome::LinkRefused;
}

// A folder on the way to the document, in a folder shared with a group, is
// as easily swapped for a link as the document's own name: the other
// member's link there is not followed, wherever it lies along the path.
void TestFileWriter::folderLinkFollowedOnlyFromItsOwner()
{
    QFETCH(bool, othersLink);
    QFETCH(QByteArray, through);
    QFETCH(Outcome, outcome);
    if (::geteuid() != 0)
        QSKIP("needs root, to act as other accounts");
    const Accounts accounts;
    const TestFolders folders(kUser);
    QVERIFY(folders.ready);
    const QByteArray &folder = folders.folder;
    const QByteArray &mine = folders.mine;
    const QByteArray secret = mine + "/doc.kq4";
    QVERIFY(createFile(secret, "secret\r", kUser, kUserGroup, 0600));
    // The user's own link to the shared folder, from the private one.
    QCOMPARE(::symlink(folder.constData(), (mine + "/mine").constData()), 0);
    QCOMPARE(::lchown((mine + "/mine").constData(), kUser, kUserGroup), 0);
    const QByteArray planted = folder + "/proj";
    const auto plant = [&] { return ::symlink(mine.constData(), planted.constData()) == 0 ? 1 : 0; };
    QCOMPARE(othersLink ? accounts.asOther(plant) : accounts.asUser(plant), 1);

    QByteArray path = (through.startsWith("mine") ? mine : folder) + '/' + through + "/doc.kq4";
    if (through == "named") {
        path = mine + "/named.kq4";
        QCOMPARE(::symlink((planted + "/doc.kq4").constData(), path.constData()), 0);
        QCOMPARE(::lchown(path.constData(), kUser, kUserGroup), 0);
    }
    const int result = accounts.asUser([&] {
        const platform::FileWriter::Result written =
            platform::FileWriter(path, folders.keepFolder, true).write("new\r");
        if (written.outcome == Outcome::LinkRefused
            && (written.link != planted || written.linkOwner != QLatin1String("zellaroother")))
            return 100;
        return int(written.outcome);
    });
    QCOMPARE(result, int(outcome));
    QCOMPARE(contents(secret), othersLink ? QByteArray("secret\r") : QByteArray("new\r"));
}

void TestFileWriter::copyGrantsNoMoreThanTheDocument_data()
{
    QTest::addColumn<bool>("aclFails");
    // Another account's document that the user may write: the copy cannot
    // take its group.
    QTest::newRow("group not given") << false;
    // The user's own document, whose access list the copy cannot take.
    QTest::newRow("access list not copied") << true;
}

// A copy kept beside its document that could not take the document's group
// or access list is the user's alone: none of the rights the document gives
// to its own group or to named accounts goes to anyone through it.
void TestFileWriter::copyGrantsNoMoreThanTheDocument()
{
    QFETCH(bool, aclFails);
    if (::geteuid() != 0)
        QSKIP("needs root, to act as other accounts");
    const Accounts accounts;
    QTemporaryDir documents;
    QTemporaryDir keep;
    const QByteArray folder = QFile::encodeName(documents.path());
    QVERIFY(setAccess(folder, kUser, kUserGroup, 0755));
    QVERIFY(setAccess(QFile::encodeName(keep.path()), kUser, kUserGroup, 0700));
    const QByteArray path = folder + "/doc.kq4";
    if (aclFails) {
        QVERIFY(createFile(path, "old\r", kUser, kUserGroup, 0640));
        const QByteArray list = "u::rw-,u:" + QByteArray::number(kOther) + ":r--,g::---,m::r--,o::---";
        acl_t given = acl_from_text(list.constData());
        QVERIFY(given);
        const auto freeGiven = qScopeGuard([&] { acl_free(given); });
        QCOMPARE(acl_set_file(path.constData(), ACL_TYPE_ACCESS, given), 0);
    } else {
        QVERIFY(createFile(path, "old\r", kOther, kOtherGroup, 0666));
    }

    g_at = Stage::CopyKept;
    const int killed = accounts.asUser([&] {
        if (aclFails && !failSystemCalls({__NR_fsetxattr, __NR_setxattr, __NR_lsetxattr}, EOPNOTSUPP))
            return 2;
        platform::FileWriter::stageHook = killAt;
        return platform::FileWriter(path, QFile::encodeName(keep.path()), true).write("new\r") ? 1 : 0;
    });
    QCOMPARE(killed, -1);

    const QByteArray copy = path + ".zellaro-before-save";
    QCOMPARE(contents(copy), QByteArray("old\r"));
    struct stat kept {};
    QCOMPARE(::stat(copy.constData(), &kept), 0);
    QCOMPARE(kept.st_uid, kUser);
    QCOMPARE(int(kept.st_mode & 07777), 0600);
    // Neither the account the list names nor one of the copy's group reads it.
    const auto reads = [&copy] { return contents(copy) == "old\r" ? 1 : 0; };
    QCOMPARE(asAccount(kOther, kOtherGroup, {kOtherGroup}, reads), 0);
    QCOMPARE(asAccount(kThird, kDesk, {kUserGroup}, reads), 0);
}

void TestFileWriter::plantedCopyNameIsNoCopy_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("a file") << "file";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a link to the user's file") << "link";
    // To a file of the user's that the other account may write.
    QTest::newRow("a second name of the user's file") << "hard link";
}

// In a folder open to all, another account puts something at the name of a
// document's kept copy. Opening the document tells of no copy, and a save in
// place keeps its copy in the keep folder, where it is found, leaving what
// was planted as it was.
void TestFileWriter::plantedCopyNameIsNoCopy()
{
    QFETCH(QString, planted);
    if (::geteuid() != 0)
        QSKIP("needs root, to act as other accounts");
    const Accounts accounts;
    const TestFolders folders(0, 0, 01777);
    QVERIFY(folders.ready);
    const QByteArray &folder = folders.folder;
    const QByteArray &keepFolder = folders.keepFolder;
    const QByteArray secret = folders.mine + "/secret";
    QVERIFY(createFile(secret, "secret\r", kUser, kUserGroup, 0600));
    const QByteArray path = folder + "/doc.kq4";
    QVERIFY(createFile(path, "old\r", kUser, kUserGroup, 0644));
    QCOMPARE(::link(path.constData(), (folder + "/also.kq4").constData()), 0);
    const QByteArray name = path + ".zellaro-before-save";
    const QByteArray team = folder + "/team.kq4";
    QVERIFY(createFile(team, "team\r", kUser, kTools, 0660));
    const int plant = accounts.asOther([&] {
        if (planted == QLatin1String("hard link"))
            return ::link(team.constData(), name.constData()) == 0 ? 1 : 0;
        if (planted == QLatin1String("fifo"))
            return ::mkfifo(name.constData(), 0666) == 0 ? 1 : 0;
        if (planted == QLatin1String("folder"))
            return ::mkdir(name.constData(), 0777) == 0 ? 1 : 0;
        if (planted == QLatin1String("link"))
            return ::symlink(secret.constData(), name.constData()) == 0 ? 1 : 0;
        return createFile(name, "planted\r", kOther, kOtherGroup, 0666) ? 1 : 0;
    });
    QCOMPARE(plant, 1);
    struct stat before {};
    QCOMPARE(::lstat(name.constData(), &before), 0);

    const auto document = platform::FolderItem::fromSystemPath(path);
    QVERIFY(document);
    const QString keepPath = QFile::decodeName(keepFolder);
    QCOMPARE(accounts.asUser([&] { return document->keptCopy(keepPath) ? 1 : 0; }), 0);
    g_at = Stage::CopyKept;
    const int killed = accounts.asUser([&] {
        platform::FileWriter::stageHook = killAt;
        return document->writeAtomically("new\r", keepPath) ? 1 : 0;
    });
    QCOMPARE(killed, -1);

    struct stat file {};
    QCOMPARE(::stat(path.constData(), &file), 0);
    const QString copy = QFile::decodeName(keepFolder + "/doc.kq4." + QByteArray::number(quint64(file.st_dev)) + '-'
                                           + QByteArray::number(quint64(file.st_ino)) + ".zellaro-before-save");
    QCOMPARE(fileContents(copy), QByteArray("old\r"));
    QCOMPARE(accounts.asUser([&] { return document->keptCopy(keepPath) == copy ? 1 : 0; }), 1);
    struct stat after {};
    QCOMPARE(::lstat(name.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    if (planted == QLatin1String("file"))
        QCOMPARE(contents(name), QByteArray("planted\r"));
    QCOMPARE(contents(team), QByteArray("team\r"));
    QCOMPARE(contents(secret), QByteArray("secret\r"));
}

void TestFileWriter::copyFoundFromEveryName_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("copy beside the other name") << false;
    QTest::newRow("copy in the keep folder") << true;
}

// A save in place through one name of a document is cut off; through its
// other name, in another folder, the copy is found, and a save stops at it.
void TestFileWriter::copyFoundFromEveryName()
{
    QFETCH(bool, readOnly);
    if (::geteuid() != 0)
        QSKIP("needs root, to act as other accounts");
    const Accounts accounts;
    // Two folders of the user's own this time.
    const TestFolders folders(kUser, kUserGroup, 0755);
    QVERIFY(folders.ready);
    const QByteArray &one = folders.folder;
    const QByteArray &two = folders.mine;
    const QByteArray &keepFolder = folders.keepFolder;
    const QByteArray path = one + "/doc.kq4";
    const QByteArray other = two + "/other.kq4";
    QVERIFY(createFile(path, "old and longer\r", kUser, kUserGroup, 0644));
    QCOMPARE(::link(path.constData(), other.constData()), 0);
    if (readOnly)
        QVERIFY(setAccess(one, kUser, kUserGroup, 0555));
    struct stat file {};
    QCOMPARE(::stat(path.constData(), &file), 0);
    const QByteArray copy = readOnly ? keepFolder + "/doc.kq4." + QByteArray::number(quint64(file.st_dev)) + '-'
                                           + QByteArray::number(quint64(file.st_ino)) + ".zellaro-before-save"
                                     : path + ".zellaro-before-save";

    g_at = Stage::BeforeCut;
    const QString keepPath = QFile::decodeName(keepFolder);
    const int killed = accounts.asUser([&] {
        platform::FileWriter::stageHook = killAt;
        return platform::FolderItem::fromSystemPath(path)->writeAtomically("new\r", keepPath) ? 1 : 0;
    });
    QCOMPARE(killed, -1);
    QCOMPARE(contents(copy), QByteArray("old and longer\r"));
    const QByteArray torn = contents(other);

    const auto alias = platform::FolderItem::fromSystemPath(other);
    QVERIFY(alias);
    QCOMPARE(accounts.asUser([&] { return alias->keptCopy(keepPath) == QFile::decodeName(copy) ? 1 : 0; }), 1);
    const int stopped = accounts.asUser([&] {
        const platform::FileWriter::Result written = alias->writeAtomically("newer\r", keepPath);
        return written.outcome == Outcome::CopyInTheWay && written.copy == copy ? 1 : 0;
    });
    QCOMPARE(stopped, 1);
    QCOMPARE(contents(other), torn);
    QCOMPARE(contents(copy), QByteArray("old and longer\r"));
}

// A document reached through a chain of relative links, each in another
// folder and read from its own, while the process works elsewhere: the
// copy beside the document is found, and a save stops at it.
void TestFileWriter::copyFoundThroughRelativeLinks()
{
    QTemporaryDir root;
    QTemporaryDir away;
    const QByteArray base = canonical(root);
    for (const char *folder : {"/a", "/b", "/c"})
        QCOMPARE(::mkdir((base + folder).constData(), 0700), 0);
    const QByteArray document = base + "/a/doc.kq4";
    const QByteArray copy = document + ".zellaro-before-save";
    QVERIFY(createFile(document, "torn\r", ::geteuid(), ::getegid(), 0644));
    QVERIFY(createFile(copy, "old\r", ::geteuid(), ::getegid(), 0600));
    QCOMPARE(::symlink("../a/doc.kq4", (base + "/c/second.kq4").constData()), 0);
    QCOMPARE(::symlink("../c/second.kq4", (base + "/b/first.kq4").constData()), 0);
    const QString here = QDir::currentPath();
    QVERIFY(QDir::setCurrent(away.path()));
    const auto back = qScopeGuard([&here] { QDir::setCurrent(here); });

    const QByteArray keep = canonical(root);
    // Any spelling of the copy's path will do.
    const auto same = [&copy](const QByteArray &found) {
        return QFileInfo(QFile::decodeName(found)).canonicalFilePath() == QFile::decodeName(copy);
    };
    const std::optional<QByteArray> found = platform::FileWriter::keptCopy(base + "/b/first.kq4", keep);
    QVERIFY(found);
    QVERIFY2(same(*found), found->constData());
    const platform::FileWriter::Result written = platform::FileWriter(base + "/b/first.kq4", keep, true).write("new\r");
    QCOMPARE(written.outcome, Outcome::CopyInTheWay);
    QVERIFY2(same(written.copy), written.copy.constData());
    QCOMPARE(contents(document), QByteArray("torn\r"));
}

void TestFileWriter::failedCloseIsNoWrite_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("replaced") << false << Outcome::Failed;
    QTest::newRow("written in place") << true << Outcome::CopyKept;
}

// A file that reports an error as it is closed may not hold what was
// written. A replace then leaves the old file; a write in place keeps its
// copy of the old content and names it.
void TestFileWriter::failedCloseIsNoWrite()
{
    QFETCH(bool, inPlace);
    QFETCH(Outcome, outcome);
    QTemporaryDir documents;
    QTemporaryDir keep;
    const QByteArray folder = canonical(documents);
    const QByteArray path = folder + "/doc.kq4";
    QVERIFY(createFile(path, "old\r", ::geteuid(), ::getegid(), 0644));
    if (inPlace)
        QCOMPARE(::link(path.constData(), (folder + "/also.kq4").constData()), 0);

    g_failClosesOf = path;
    const platform::FileWriter::Result written = platform::FileWriter(path, canonical(keep), true).write("new\r");
    g_failClosesOf.clear();
    QCOMPARE(written.outcome, outcome);
    const QByteArray copy = path + ".zellaro-before-save";
    QStringList expected{QStringLiteral("doc.kq4")};
    if (inPlace) {
        QCOMPARE(written.copy, copy);
        QCOMPARE(contents(copy), QByteArray("old\r"));
        expected = QStringList{QStringLiteral("also.kq4"), QStringLiteral("doc.kq4"),
                               QStringLiteral("doc.kq4.zellaro-before-save")};
    } else {
        QCOMPARE(contents(path), QByteArray("old\r"));
    }
    QCOMPARE(entriesIn(folder), expected);
}

void TestFileWriter::newFileGrantsNoMoreThanTheDocument_data()
{
    QTest::addColumn<int>("mode"); // the document's; none: a new document
    QTest::addColumn<int>("opened"); // how often the other member opened the new file
    QTest::addColumn<int>("ends");   // the document's mode after the save
    QTest::newRow("the user's alone") << 0600 << 0 << 0600;
    // The group's member may open it once it has the group's rights.
    QTest::newRow("the group's to read") << 0640 << 1 << 0640;
    // A new document replaces nothing: it is made as any file is.
    QTest::newRow("a new document") << 0 << 2 << 0644;
}

// A document replaced in a folder that every account may list: another
// member that opens the new file as soon as it is made, or just before it
// takes the name, may do so only where the document would let it.
void TestFileWriter::newFileGrantsNoMoreThanTheDocument()
{
    QFETCH(int, mode);
    QFETCH(int, opened);
    QFETCH(int, ends);
    if (::geteuid() != 0)
        QSKIP("needs root, to act as other accounts");
    const Accounts accounts;
    QTemporaryDir documents;
    QTemporaryDir keep;
    const QByteArray folder = QFile::encodeName(documents.path());
    QVERIFY(setAccess(folder, kUser, kUserGroup, 0755));
    QVERIFY(setAccess(QFile::encodeName(keep.path()), kUser, kUserGroup, 0700));
    const QByteArray path = folder + "/doc.kq4";
    if (mode)
        QVERIFY(createFile(path, "old\r", kUser, kTools, mode_t(mode)));

    const auto [result, openings] = accounts.asUserWhileOtherActs(
        {Stage::Created, Stage::Replacing},
        [&] {
            ::umask(022);
            return int(platform::FileWriter(path, QFile::encodeName(keep.path()), true).write("new\r").outcome);
        },
        [&](Stage) {
            int fds = 0;
            for (const QString &name : entriesIn(folder)) {
                if (name.startsWith(QLatin1String("doc.kq4.zellaro-"))
                    && ::open((folder + '/' + QFile::encodeName(name)).constData(), O_RDONLY | O_CLOEXEC) >= 0)
                    ++fds;
            }
            return fds;
        });
    QCOMPARE(result, int(Outcome::Written));
    QCOMPARE(openings, opened);
    QCOMPARE(contents(path), QByteArray("new\r"));
    struct stat info {};
    QCOMPARE(::stat(path.constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), ends);
}

void TestFileWriter::saveStaysInTheFolderExamined_data()
{
    QTest::addColumn<QString>("save"); // replaced, in place, or Open's search for a copy
    QTest::addColumn<QString>("swap"); // the user's folder, or the document's name
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<int>("outcome"); // for the search, whether it found a copy
    QTest::newRow("folder swapped once open, replaced") << "replaced" << "folder" << Stage::Walked
                                                         << int(Outcome::Written);
    QTest::newRow("folder swapped once open, in place") << "in place" << "folder" << Stage::Walked
                                                         << int(Outcome::Written);
    QTest::newRow("folder swapped before the rename") << "replaced" << "folder" << Stage::Replacing
                                                       << int(Outcome::Written);
    QTest::newRow("folder swapped as the new file is made") << "replaced" << "folder" << Stage::Created
                                                             << int(Outcome::Written);
    QTest::newRow("folder swapped while written in place") << "in place" << "folder" << Stage::CopyKept
                                                            << int(Outcome::Written);
    QTest::newRow("folder swapped as Open looks for a copy") << "search" << "folder" << Stage::Walked << 0;
    // Between the name examined and the file opened: the file written is
    // the file examined, or none.
    QTest::newRow("name swapped before it is opened, in place")
        << "in place" << "name" << Stage::Checked << int(Outcome::Failed);
}

// In a folder of the group's, the user keeps a private folder. Another
// member swaps it, at a stage of the save, for a link to a folder of its own
// holding a document it may write (or swaps the document's name for its
// own file). The save lands in the folder it examined, or nowhere.
void TestFileWriter::saveStaysInTheFolderExamined()
{
    QFETCH(QString, save);
    QFETCH(QString, swap);
    QFETCH(Stage, stage);
    QFETCH(int, outcome);
    if (::geteuid() != 0)
        QSKIP("needs root, to act as other accounts");
    const Accounts accounts;
    const TestFolders folders(0, kTools, 02775);
    QVERIFY(folders.ready);
    const QByteArray &proj = folders.folder;
    const QByteArray mine = proj + "/sub";
    const QByteArray theirs = proj + "/theirs";
    QCOMPARE(::mkdir(mine.constData(), 0700), 0);
    QVERIFY(setAccess(mine, kUser, kUserGroup, 0700));
    QCOMPARE(::mkdir(theirs.constData(), 0777), 0);
    QVERIFY(setAccess(theirs, kOther, kOtherGroup, 0777));
    QVERIFY(createFile(theirs + "/doc.kq4", "theirs\r", kOther, kOtherGroup, 0666));
    // A copy of the user's own that an earlier save, led there, left.
    QVERIFY(createFile(theirs + "/doc.kq4.zellaro-before-save", "lost\r", kUser, kUserGroup, 0600));
    const QByteArray decoy = proj + "/decoy";
    QCOMPARE(accounts.asOther([&] { return ::symlink(theirs.constData(), decoy.constData()) == 0 ? 1 : 0; }), 1);
    const QByteArray planted = proj + "/planted";
    QVERIFY(createFile(planted, "planted\r", kOther, kOtherGroup, 0666));

    const QByteArray folder = swap == QLatin1String("name") ? proj : mine;
    const QByteArray path = folder + "/doc.kq4";
    QVERIFY(createFile(path, "old\r", kUser, kTools, 0660));
    if (save == QLatin1String("in place"))
        QCOMPARE(::link(path.constData(), (folder + "/also.kq4").constData()), 0);

    const auto [result, swaps] = accounts.asUserWhileOtherActs(
        {stage},
        [&] {
            if (save == QLatin1String("search"))
                return platform::FileWriter::keptCopy(path, folders.keepFolder) ? 1 : 0;
            return int(platform::FileWriter(path, folders.keepFolder, true).write("new\r").outcome);
        },
        [&](Stage) {
            if (swap == QLatin1String("name"))
                return ::rename(planted.constData(), path.constData()) == 0 ? 1 : 0;
            return ::renameat2(AT_FDCWD, mine.constData(), AT_FDCWD, decoy.constData(), RENAME_EXCHANGE) == 0 ? 1 : 0;
        });
    QCOMPARE(swaps, 1);
    QCOMPARE(result, outcome);

    QCOMPARE(contents(theirs + "/doc.kq4"), QByteArray("theirs\r"));
    QCOMPARE(contents(theirs + "/doc.kq4.zellaro-before-save"), QByteArray("lost\r"));
    QCOMPARE(entriesIn(theirs),
             QStringList({QStringLiteral("doc.kq4"), QStringLiteral("doc.kq4.zellaro-before-save")}));
    QCOMPARE(entriesIn(folders.keepFolder), QStringList());
    if (swap == QLatin1String("name")) {
        QCOMPARE(contents(path), QByteArray("planted\r"));
        QCOMPARE(contents(proj + "/also.kq4"), QByteArray("old\r"));
        return;
    }
    // The user's folder now has the decoy's name.
    const QByteArray moved = decoy;
    QCOMPARE(contents(moved + "/doc.kq4"), save == QLatin1String("search") ? QByteArray("old\r") : QByteArray("new\r"));
    QStringList expected{QStringLiteral("doc.kq4")};
    if (save == QLatin1String("in place"))
        expected.prepend(QStringLiteral("also.kq4"));
    QCOMPARE(entriesIn(moved), expected);
}

// The group's folder holds the user's private folder, with the document.
// Another member moves it aside and puts a folder of its own in its place,
// with a link at the document's name to a private file of the user's. The
// save does not follow it, though the folder it lies in is the member's.
void TestFileWriter::memberFolderInPlaceOfTheUsers()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to act as other accounts");
    const Accounts accounts;
    const TestFolders folders(0, kTools, 02775);
    QVERIFY(folders.ready);
    const QByteArray sub = folders.folder + "/sub";
    QCOMPARE(::mkdir(sub.constData(), 0700), 0);
    QVERIFY(setAccess(sub, kUser, kUserGroup, 0700));
    const QByteArray path = sub + "/doc.kq4";
    QVERIFY(createFile(path, "old\r", kUser, kUserGroup, 0600));
    const QByteArray important = folders.mine + "/important.txt";
    QVERIFY(createFile(important, "important\r", kUser, kUserGroup, 0600));
    const int replaced = accounts.asOther([&] {
        return ::rename(sub.constData(), (sub + ".old").constData()) == 0 && ::mkdir(sub.constData(), 0755) == 0
                       && ::symlink(important.constData(), path.constData()) == 0
                   ? 1
                   : 0;
    });
    QCOMPARE(replaced, 1);

    const int result = accounts.asUser([&] {
        const platform::FileWriter::Result written =
            platform::FileWriter(path, folders.keepFolder, true).write("new\r");
        if (written.outcome == Outcome::LinkRefused
            && (written.link != path || written.linkOwner != QLatin1String("zellaroother")))
            return 100;
        return int(written.outcome);
    });
    QCOMPARE(result, int(Outcome::LinkRefused));
    QCOMPARE(contents(important), QByteArray("important\r"));
    QCOMPARE(contents(sub + ".old/doc.kq4"), QByteArray("old\r"));
}

QTEST_GUILESS_MAIN(TestFileWriter)
#include "tst_filewriter.moc"
