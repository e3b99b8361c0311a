#include "platform/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Where the program keeps its preferences and snapshots: beside the
// executable in a build or an unpacked copy; in the per-user data folder
// when installed or when that folder cannot be written.
class TestAppFolder : public QObject {
    Q_OBJECT

private slots:
    void keepsFilesBeside_data();
    void keepsFilesBeside();
    void thisBuild();
};

void TestAppFolder::keepsFilesBeside_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("executableFolder");
    QTest::addColumn<bool>("beside");
    QTest::newRow("unpacked copy") << "" << "zellaro" << true;
    QTest::newRow("build tree") << "build/share/icons/" << "build" << true;
    // An installation, even one the user (root) may write into.
    QTest::newRow("installed") << "usr/share/applications/zellaro.desktop" << "usr/bin" << false;
    QTest::newRow("missing folder") << "" << "gone" << false;
    QTest::newRow("read-only folder") << "" << "locked" << false;
}

void TestAppFolder::keepsFilesBeside()
{
    QFETCH(QString, layout);
    QFETCH(QString, executableFolder);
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
    if (executableFolder == QLatin1String("locked")) {
        if (::geteuid() == 0)
            QSKIP("root writes into any folder");
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    QCOMPARE(platform::QtServices::keepsFilesBeside(folder), beside);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestAppFolder::thisBuild()
{
    // A test runs from the build tree: its files would lie beside it.
    platform::QtServices services;
    QCOMPARE(services.appFolder(), QCoreApplication::applicationDirPath());
}

QTEST_GUILESS_MAIN(TestAppFolder)
#include "tst_appfolder.moc"
