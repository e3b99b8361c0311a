/*
 * Checks where the platform services put the program's files. `keepsFilesBeside` is asked whether
 * files may lie beside the executable, given a folder's layout, existence, owner, group, mode and
 * access list. `dataFolder` must return the per-user data folder with mode 0700, except when root
 * asks about another account's folder. Rows that need other owners run only as root: the test
 * chowns and chmods the folder, then `inChildProcess` runs a setup lambda that switches accounts
 * and a query lambda whose 1 or 0 the parent compares with the row.
 */
#include "otheraccount.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <acl/libacl.h>
#include <cerrno>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

// Where the program keeps its preferences and snapshots: beside the
// executable in a build or an unpacked copy; in the per-user data folder
// when installed, or when that folder cannot be written or another account
// can write it.
class TestAppFolder : public QObject {
    Q_OBJECT

private slots:
    void keepsFilesBeside_data();
    void keepsFilesBeside();
    void thisBuild();
    void dataFolderPrivate_data();
    void dataFolderPrivate();
};

void TestAppFolder::keepsFilesBeside_data()
{
    using namespace testaccounts;
    // `layout` is a path made under the temporary root before asking. Ending in '/' it makes only
    // folders; otherwise its last part becomes an empty file; empty makes nothing.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("executableFolder");
    // A mode other than 0: the folder is given that mode, owner, group and
    // access list, and the user asks as itself (see otheraccount.h).
    QTest::addColumn<int>("mode");
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<QString>("accessList");
    QTest::addColumn<bool>("beside");
    // Rows with mode 0 run in this process as the test's own account, so only the layout and the
    // folder's existence decide.
    QTest::newRow("unpacked copy") << "" << "zellaro" << 0 << 0u << 0u << "" << true;
    QTest::newRow("build tree") << "build/share/icons/" << "build" << 0 << 0u << 0u << "" << true;
    // An installation, even one the user (root) may write into.
    QTest::newRow("installed") << "usr/share/applications/zellaro.desktop" << "usr/bin" << 0 << 0u << 0u << "" << false;
    // `gone` is the one folder name the test does not create, so the path asked about does not
    // exist.
    QTest::newRow("missing folder") << "" << "gone" << 0 << 0u << 0u << "" << false;
    // 0555 gives even the owner no write right on the folder.
    QTest::newRow("read-only folder") << "" << "locked" << 0555 << uint(kUser) << uint(kUserGroup) << "" << false;

    // Another account that may write there could plant links at the
    // program's names.
    QTest::newRow("0775, the user's private group") << "" << "zellaro" << 0775 << uint(kUser) << uint(kUserGroup) << "" << true;
    // The child later becomes kUser with supplementary groups kUserGroup, kTools and kSolo, so
    // group rights of kSolo or kTools apply to the user.
    QTest::newRow("0775, a group listing the user alone") << "" << "zellaro" << 0775 << uint(kUser) << uint(kSolo) << "" << true;
    // Setgid with group write for kTools, a group the row names as having several members.
    QTest::newRow("2770, a group of several members") << "" << "zellaro" << 02770 << uint(kUser) << uint(kTools) << "" << false;
    QTest::newRow("0775, another account's primary group") << "" << "zellaro" << 0775 << uint(kUser) << uint(kDesk) << "" << false;
    QTest::newRow("0777") << "" << "zellaro" << 0777 << uint(kUser) << uint(kUserGroup) << "" << false;
    QTest::newRow("1777") << "" << "zellaro" << 01777 << uint(kUser) << uint(kUserGroup) << "" << false;
    QTest::newRow("owned by another account") << "" << "zellaro" << 0775 << uint(kOther) << uint(kUserGroup) << "" << false;
    // Same group as the 02770 row, but 02750 grants the group no write, so the answer flips to
    // true.
    QTest::newRow("2750, a group of several members") << "" << "zellaro" << 02750 << uint(kUser) << uint(kTools) << "" << true;

    // The base entries mirror 0755. Each row appends named entries and a mask, and a named entry
    // grants only what the mask also grants. In the last row, rwx is cut to r-x.
    const QString base = QStringLiteral("u::rwx,g::r-x,o::r-x,");
    QTest::newRow("access list: another user writes") << "" << "zellaro" << 0755 << uint(kUser) << uint(kUserGroup)
                                                       << base + "u:64102:rwx,m::rwx" << false;
    QTest::newRow("access list: a group of several members writes")
        << "" << "zellaro" << 0755 << uint(kUser) << uint(kUserGroup) << base + "g:64110:rwx,m::rwx" << false;
    QTest::newRow("access list: the user's private group writes")
        << "" << "zellaro" << 0755 << uint(kUser) << uint(kUserGroup) << base + "g:64101:rwx,m::rwx" << true;
    QTest::newRow("access list: another user reads") << "" << "zellaro" << 0755 << uint(kUser) << uint(kUserGroup)
                                                      << base + "u:64102:r-x,m::r-x" << true;
    QTest::newRow("access list: the mask withholds write")
        << "" << "zellaro" << 0755 << uint(kUser) << uint(kUserGroup) << base + "u:64102:rwx,m::r-x" << true;
}

void TestAppFolder::keepsFilesBeside()
{
    QFETCH(QString, layout);
    QFETCH(QString, executableFolder);
    QFETCH(int, mode);
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(QString, accessList);
    QFETCH(bool, beside);

    QTemporaryDir root;
    QDir base(root.path());
    if (!layout.isEmpty()) {
        const QString place = base.filePath(layout);
        QVERIFY(base.mkpath(QFileInfo(place).path()));
        if (!layout.endsWith(QLatin1Char('/'))) {
            QFile entry(place);
            QVERIFY(entry.open(QIODevice::WriteOnly));
        }
    }
    const QString folder = base.filePath(executableFolder);
    if (executableFolder != QLatin1String("gone"))
        QVERIFY(base.mkpath(executableFolder));
    // Without a mode, no other account is involved, so the call runs directly and the row ends
    // here.
    if (mode == 0) {
        QCOMPARE(platform::QtServices::keepsFilesBeside(folder), beside);
        return;
    }

    if (::geteuid() != 0)
        QSKIP("only root can act as the accounts that share the folder");
    const QByteArray path = QFile::encodeName(folder);
    // The root folder becomes 0711, so the child, once it is the user, can pass through it to
    // reach the folder without listing it.
    QVERIFY(QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    QCOMPARE(::chown(path.constData(), owner, group), 0);
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    if (!accessList.isEmpty()) {
        // A null result from `acl_from_text` means the row's text did not parse and fails the row.
        acl_t list = ::acl_from_text(accessList.toLatin1().constData());
        QVERIFY(list);
        const int set = ::acl_set_file(path.constData(), ACL_TYPE_ACCESS, list);
        ::acl_free(list);
        // Only ENOTSUP skips; any other failure of `acl_set_file` fails the row at the comparison
        // below.
        if (set != 0 && errno == ENOTSUP)
            QSKIP("this file system keeps no access control lists");
        QCOMPARE(set, 0);
    }
    using namespace testaccounts;
    // The setup lambda enters the test's account database, then becomes kUser. The query lambda
    // asks as that user and turns the answer into 1 or 0 for the parent.
    const AccountDatabase accounts(kAccounts, kGroups);
    const int asked = inChildProcess(
        [&accounts] { return accounts.enter() && becomeAccount(kUser, kUserGroup, {kUserGroup, kTools, kSolo}); },
        [&folder] { return platform::QtServices::keepsFilesBeside(folder) ? 1 : 0; });
    // A negative value comes back when the setup could not be completed, so it carries no answer
    // to compare.
    QVERIFY2(asked >= 0, "the child could not become the user among the test's accounts");
    QCOMPARE(asked == 1, beside);
}

void TestAppFolder::thisBuild()
{
    // A test runs from the build tree: its files would lie beside it.
    platform::QtServices services;
    QCOMPARE(services.appFolder(), QCoreApplication::applicationDirPath());
}

void TestAppFolder::dataFolderPrivate_data()
{
    using namespace testaccounts;
    // What stands at the data folder's place before the program asks for
    // it: nothing, or a folder of that mode and owner, reached through a
    // link when `linked`. The user asks, or root (uid 0), with umask 022.
    QTest::addColumn<bool>("parentsMissing");
    QTest::addColumn<int>("mode");
    QTest::addColumn<uint>("owner");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<uint>("asker");
    QTest::addColumn<int>("expected");
    // `expected` is the folder's mode afterwards. Every row the user asks expects 0700, even
    // 02775, so the setgid bit must go too.
    QTest::newRow("missing") << false << 0 << 0u << false << uint(kUser) << 0700;
    QTest::newRow("missing, its parents too") << true << 0 << 0u << false << uint(kUser) << 0700;
    QTest::newRow("the user's, 0755") << false << 0755 << uint(kUser) << false << uint(kUser) << 0700;
    QTest::newRow("the user's, 2775") << false << 02775 << uint(kUser) << false << uint(kUser) << 0700;
    QTest::newRow("the user's, behind the user's link") << false << 0755 << uint(kUser) << true << uint(kUser) << 0700;
    // Root could change it; it is not root's to change.
    QTest::newRow("another account's, root asks") << false << 0755 << uint(kOther) << false << 0u << 0755;
}

void TestAppFolder::dataFolderPrivate()
{
    QFETCH(bool, parentsMissing);
    QFETCH(int, mode);
    QFETCH(uint, owner);
    QFETCH(bool, linked);
    QFETCH(uint, asker);
    QFETCH(int, expected);
    if (::geteuid() != 0)
        QSKIP("only root can act as the user and give folders to other accounts");

    using namespace testaccounts;
    QTemporaryDir root;
    const QDir base(root.path());
    // With XDG_DATA_HOME set to `share` and the application name set in the child, the data folder
    // expected is `share` plus that name.
    const QString share = base.filePath(QStringLiteral("share"));
    const QString folder = share + QStringLiteral("/Zellaro");
    if (!parentsMissing)
        QVERIFY(base.mkpath(QStringLiteral("share")));
    QString made = folder;
    // When linked, the real folder is `elsewhere` and the expected path is a symlink to it. The
    // returned path must still be the link's path.
    if (linked) {
        made = base.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QFile::link(made, folder));
    }
    // Mode 0 leaves nothing at that place, so `dataFolder` itself must create it, and `share` as
    // well when parentsMissing.
    if (mode != 0) {
        QVERIFY(base.mkpath(made));
        QCOMPARE(::chown(QFile::encodeName(made).constData(), owner, kUserGroup), 0);
        QCOMPARE(::chmod(QFile::encodeName(made).constData(), mode_t(mode)), 0);
    }
    // Root and `share` go to the user so the user's child can create inside them; `share` is
    // chowned only if the test made it.
    QCOMPARE(::chown(QFile::encodeName(root.path()).constData(), kUser, kUserGroup), 0);
    if (!parentsMissing)
        QCOMPARE(::chown(QFile::encodeName(share).constData(), kUser, kUserGroup), 0);

    // Asker 0 keeps the child as root. Any other asker becomes that account with only kUserGroup.
    const int asked = inChildProcess(
        [asker] { return asker == 0 || becomeAccount(asker, kUserGroup, {kUserGroup}); },
        [&share, &folder] {
            ::umask(022);
            qputenv("XDG_DATA_HOME", QFile::encodeName(share));
            QCoreApplication::setApplicationName(QStringLiteral("Zellaro"));
            // The child answers 1 only for a path equal to `folder` exactly, not the link's
            // target.
            return platform::QtServices::dataFolder() == folder ? 1 : 0;
        });
    QCOMPARE(asked, 1);
    struct stat info {};
    // `stat` follows a link, so a linked row checks the target's mode.
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    // Masking with 07777 keeps set-id and sticky bits, so a leftover setgid bit from 02775 fails
    // the row.
    QCOMPARE(int(info.st_mode & 07777), expected);
}

QTEST_GUILESS_MAIN(TestAppFolder)
#include "tst_appfolder.moc"
