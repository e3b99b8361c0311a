#include "platform/filewriter.h"
#include "platform/folderitem.h"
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

class TestFileWriter : public QObject {
    Q_OBJECT
private slots:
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

// The test's accounts (see testaccounts), which a child enters to run a body.
class Accounts {
public:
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
    QTest::newRow("the folder owner's link") << "folder owner" << Stage::CopyMade << Outcome::Written;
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
    const bool othersFolder = link == QLatin1String("folder owner") || link == QLatin1String("user");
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
        QCOMPARE(::lchown(path.constData(), link == QLatin1String("user") ? kUser : kOther, kOtherGroup), 0);
    }

    g_at = stage;
    g_moveFrom = planted;
    g_moveTo = document;
    const int result = accounts.asUser([&] {
        platform::FileWriter::stageHook = moveAt;
        const platform::FileWriter::Result written =
            platform::FileWriter(path, folders.keepFolder, true).write("new\r");
        if (written.outcome == Outcome::LinkRefused
            && (written.link != document || written.linkOwner != QLatin1String("zellaroother")))
            return 100;
        return int(written.outcome);
    });
    QCOMPARE(result, int(outcome));

    const bool throughOwnLink = !swapped && link != QLatin1String("other");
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

    const QByteArray path = (through.startsWith("mine") ? mine : folder) + '/' + through + "/doc.kq4";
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
    const int plant = accounts.asOther([&] {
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

QTEST_GUILESS_MAIN(TestFileWriter)
#include "tst_filewriter.moc"
