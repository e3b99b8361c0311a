/*
 * Tests Globali::undoreg, the step that saves the whole document as an undo snapshot, without any
 * window. initTestCase points the row-list provider at a PlainRowList, and each test starts from a
 * three-row document. undoreg reads the selection from that list, writes the document bytes to the
 * undo file and leaves undoactive set only when the write succeeds. Before each test the undo path
 * is removed whether it is a file or a folder, because one test leaves a folder there.
 */
#include "core/documentfile.h"
#include "core/globali.h"
#include "core/rowlist.h"
#include "core/undo.h"
#include "fakeservices.h"
#include "fulldisk.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The undo snapshot on its own, over a row list without a window.
class TestUndo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void snapshotIsTheWholeDocument_data();
    void snapshotIsTheWholeDocument();
    void noSnapshot_data();
    void noSnapshot();
    void failedWriteLeavesNoUndo();
    void fullDiskLeavesNoUndo();

private:
    // The undo file lives in the fake services' folder, under the name Globali::kUndoFile.
    QString undoFile() const { return m_services.path(QString::fromLatin1(Globali::kUndoFile)); }
    void setDocument(const QList<int> &heights);

    FakeServices m_services;
    PlainRowList m_list;
};

void TestUndo::initTestCase()
{
    Globali::initialise();
    // undoreg reaches the rows and the selection through this provider; cleanupTestCase resets it
    // to an empty function.
    Globali::setRowListProvider([this]() -> RowList & { return m_list; });
}

void TestUndo::cleanupTestCase()
{
    Globali::setRowListProvider({});
}

void TestUndo::init()
{
    // Both calls are needed: removeRecursively clears a folder left by failedWriteLeavesNoUndo,
    // and QFile::remove clears a plain file.
    QDir(undoFile()).removeRecursively();
    QFile::remove(undoFile());
    // Snapshots enabled, no Undo on offer and no selection recorded, so each test sees only the
    // changes undoreg makes.
    Globali::undosi = true;
    Globali::undoactive = false;
    Globali::lastlist = 0;
    setDocument({120, 340, 560});
}

void TestUndo::setDocument(const QList<int> &heights)
{
    m_list.removeAll();
    // The globals are resized before the loop so that row i exists, and the row list gets one line
    // per row, kept in step with dati.
    Globali::resizeRows(int(heights.size()));
    for (qsizetype i = 0; i < heights.size(); ++i) {
        Globali::Row row = Globali::newRowFields();
        // Fields 0, 1, 12 and 22 and the slot 3 reference differ from row to row, so a snapshot
        // that lost a row or a reference would not match.
        row[0] = int(i) + 2;
        row[1] = heights.at(i);
        row[12] = 7 * int(i);
        row[22] = 2 + int(i);
        Globali::dati[size_t(i)] = row;
        Globali::fmappa[size_t(i)][3] = QStringLiteral("/pictures/tile %1.png").arg(i);
        m_list.addLine(Globali::rowLine(heights.at(i)));
    }
    // qdati holds the last row index, 2 for three rows.
    Globali::qdati = int(heights.size()) - 1;
}

void TestUndo::snapshotIsTheWholeDocument_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("oldFile");

    // -1 checks that having no selection is recorded as such in lastlist.
    QTest::newRow("no line selected") << -1 << false;
    QTest::newRow("first line") << 0 << false;
    QTest::newRow("last line, over an old snapshot") << 2 << true;
}

void TestUndo::snapshotIsTheWholeDocument()
{
    QFETCH(int, selected);
    QFETCH(bool, oldFile);
    if (oldFile) {
        QFile stale(undoFile());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // A stale file longer than the new snapshot: the exact comparison fails if its tail
        // survives.
        stale.write(QByteArray(5000, 'x'));
    }
    m_list.setSelectedIndex(selected);

    Globali::undoreg();

    QVERIFY(Globali::undoactive);
    QCOMPARE(Globali::lastlist, selected);
    // The snapshot is, byte for byte, the document file format of all rows, references and the row
    // count.
    QCOMPARE(fixture::fileContents(undoFile()), DocumentFile::write(Globali::dati, Globali::fmappa, Globali::qdati));
}

void TestUndo::noSnapshot_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("enabled");

    // An empty list and disabled snapshots are each enough on their own to skip the snapshot.
    QTest::newRow("empty row list") << false << true;
    QTest::newRow("snapshots disabled") << true << false;
}

// Nothing at all happens: the flags and the file from before stay.
void TestUndo::noSnapshot()
{
    QFETCH(bool, rows);
    QFETCH(bool, enabled);
    QFile earlier(undoFile());
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier snapshot");
    earlier.close();
    if (!rows)
        m_list.removeAll();
    m_list.setSelectedIndex(rows ? 1 : -1);
    Globali::undosi = enabled;
    // Values that undoreg would change if it ran, so any change shows.
    Globali::undoactive = true;
    Globali::lastlist = 7;

    Globali::undoreg();

    QVERIFY(Globali::undoactive);
    QCOMPARE(Globali::lastlist, 7);
    QCOMPARE(fixture::fileContents(undoFile()), QByteArrayLiteral("earlier snapshot"));
}

// Where the snapshot cannot be written, the file under its name is not the
// document before this edit: Undo must not offer it. The next snapshot that
// can be written makes Undo available again.
void TestUndo::failedWriteLeavesNoUndo()
{
    // A folder under the undo file's name makes the write fail, and the file inside keeps that
    // folder from being empty.
    QVERIFY(QDir().mkpath(undoFile()));
    QFile blocker(undoFile() + QStringLiteral("/keep"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Globali::undoactive = true;

    Globali::undoreg();
    // undoactive was true beforehand, so this checks that it is cleared and not just left as it
    // was; the folder is not replaced.
    QVERIFY(!Globali::undoactive);
    QVERIFY(QFileInfo(undoFile()).isDir());

    // Once the path is free, the next call writes the full snapshot and offers Undo again.
    QVERIFY(QDir(undoFile()).removeRecursively());
    Globali::undoreg();
    QVERIFY(Globali::undoactive);
    QCOMPARE(fixture::fileContents(undoFile()), DocumentFile::write(Globali::dati, Globali::fmappa, Globali::qdati));
}

// A full disk must not leave an empty snapshot that Undo would restore as a
// row of zeros.
void TestUndo::fullDiskLeavesNoUndo()
{
    // The lambda reports whether undoreg offered Undo while the disk was full; 1 would mean it
    // did.
    const int offered = onFullDisk(100, [] {
        Globali::undoreg();
        return Globali::undoactive ? 1 : 0;
    });
    QCOMPARE(offered, 0);
    QVERIFY(!QFileInfo::exists(undoFile()));
    // No other file is left in the folder either, such as a partly written copy.
    QCOMPARE(QDir(m_services.folder.path()).entryList(QDir::Files), QStringList());
}

// No application object is created, since the test uses no widgets.
QTEST_APPLESS_MAIN(TestUndo)
#include "tst_undo.moc"
