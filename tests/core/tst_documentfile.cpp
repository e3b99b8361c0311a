#include "core/builtinpictures.h"
#include "core/documentfile.h"
#include "core/globali.h"
#include "core/rowlist.h"
#include "fakeservices.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <sys/stat.h>

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(ZELLARO_TEST_DATA "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

QByteArray readBack(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The document of the worked two-row example, built in the model.
void buildTwoRows(const QString &picturePath)
{
    Globali::resizeRows(2);
    Globali::qdati = 1;
    Globali::dati[0] = {4, 120, 100, 60, 80, 50, 255, 255, 255, 127, 63, 63, 200, 30, 30, 30, 120, 200, 0, 0, 0, 0, 1, 25};
    Globali::dati[1] = Globali::newRowFields();
    Globali::dati[1][1] = 80;
    Globali::fmappa[0][2] = QStringLiteral("xxintmappaxx5");
    Globali::fmappa[1][3] = picturePath;
}

} // namespace

class TestDocumentFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writesWorkedExampleByteForByte();
    void readsWorkedExample();
    void roundTripKeepsEveryField();
    void pictureFilesAreSharedWithinADocument();
    void damagedInput_data();
    void damagedInput();
    void slotReference_data();
    void slotReference();
    void unopenableFile_data();
    void unopenableFile();
    void noneLeavesDocumentAlone();
    void missingPlaceholderResourceIsAskedAgain();

private:
    FakeServices *m_desktop = nullptr;
    PlainRowList m_list;
    std::map<int, Picture> m_pictures;
};

void TestDocumentFile::init()
{
    m_desktop = new FakeServices;
    m_list.removeAll();
    Globali::setRowListProvider([this]() -> RowList & { return m_list; });
    Globali::initialise();
    m_pictures.clear();
    BuiltinPictures::clearCaches();
    BuiltinPictures::setSource([this](int number) {
        Picture &picture = m_pictures[number];
        if (!picture)
            picture = std::make_shared<QImage>(8, 8, QImage::Format_RGB32);
        return picture;
    });
    for (int n = 1; n <= 22; ++n)
        Globali::texture[size_t(n)] = BuiltinPictures::textureNumber(n);
}

void TestDocumentFile::cleanup()
{
    BuiltinPictures::setSource({});
    BuiltinPictures::clearCaches();
    Globali::setRowListProvider({});
    delete m_desktop;
}

void TestDocumentFile::writesWorkedExampleByteForByte()
{
    buildTwoRows(QStringLiteral("/nonexistent/zellaro/bricks.png"));
    const QString path = m_desktop->path(QStringLiteral("out.kq4"));
    QVERIFY(Globali::salva_presentazione(*platform::FolderItem::fromPath(path)));
    const QByteArray written = readBack(path);
    QCOMPARE(written, fixture("two-rows.kq4"));
    QCOMPARE(written.count('\r'), 59);
    QVERIFY(written.endsWith('\r'));
    QVERIFY(!written.contains('\n'));
}

void TestDocumentFile::readsWorkedExample()
{
    const QString path = m_desktop->path(QStringLiteral("Bricks.kq4"));
    put(path, fixture("two-rows.kq4"));
    Globali::nometexture = QStringLiteral("Kept");
    Globali::disegno = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
    Globali::apri_presentazione(platform::FolderItem::fromPath(path));

    QCOMPARE(Globali::qdati, 1);
    const Globali::Row row0{4, 120, 100, 60, 80, 50, 255, 255, 255, 127, 63, 63, 200, 30, 30, 30, 120, 200, 0, 0, 0, 0, 1, 25};
    Globali::Row row1 = Globali::newRowFields();
    row1[1] = 80;
    QCOMPARE(Globali::dati.size(), size_t(2));
    QVERIFY(Globali::dati[0] == row0);
    QVERIFY(Globali::dati[1] == row1);
    QCOMPARE(Globali::fmappa[0][2], QStringLiteral("xxintmappaxx5"));
    QCOMPARE(Globali::fmappa[1][3], QStringLiteral("/nonexistent/zellaro/bricks.png"));
    QCOMPARE(m_list.count(), 2);
    QCOMPARE(m_list.lineText(0), QStringLiteral("120 pixels/mm."));
    QCOMPARE(m_list.lineText(1), QStringLiteral("80 pixels/mm."));
    QCOMPARE(m_list.selectedIndex(), -1);
    // Built-in texture 5 is the shared picture itself, not a copy.
    QVERIFY(Globali::mappa[0][2] == Globali::texture[5]);
    QVERIFY(Globali::mappa[0][2] != nullptr);
    // The missing file shows the placeholder; the reference keeps its path.
    QVERIFY(Globali::mappa[1][3] == notfound());
    for (int slot : {0, 1, 3, 4})
        QVERIFY(!Globali::mappa[0][size_t(slot)]);
    // The reader does not name the document; it drops the last rendering.
    QCOMPARE(Globali::nometexture, QStringLiteral("Kept"));
    QVERIFY(!Globali::disegno);
}

void TestDocumentFile::roundTripKeepsEveryField()
{
    // Extreme values and texts with non-ASCII bytes survive a round trip.
    Globali::resizeRows(3);
    Globali::qdati = 2;
    for (int i = 0; i < 3; ++i)
        for (int f = 0; f < Globali::kFields; ++f)
            Globali::dati[size_t(i)][size_t(f)] = (i == 1 && f == 3) ? std::numeric_limits<int32_t>::min()
                                                  : (i == 2 && f == 7) ? std::numeric_limits<int32_t>::max()
                                                                       : i * 100 - f;
    Globali::fmappa[0][0] = QStringLiteral("xxintmappaxx22");
    Globali::fmappa[2][4] = QStringLiteral("/tmp/città vecchia/mosaico.png");
    const std::vector<Globali::Row> rows = Globali::dati;
    const std::vector<Globali::RowRefs> refs = Globali::fmappa;

    const QString path = m_desktop->path(QStringLiteral("round.kq4"));
    QVERIFY(Globali::salva_presentazione(*platform::FolderItem::fromPath(path)));
    QCOMPARE(readBack(path).count('\r'), 1 + 29 * 3);
    Globali::resizeRows(1);
    Globali::apri_presentazione(platform::FolderItem::fromPath(path));
    QCOMPARE(Globali::qdati, 2);
    QVERIFY(Globali::dati == rows);
    QVERIFY(Globali::fmappa == refs);
    QVERIFY(Globali::mappa[0][0] == pyramid());
}

void TestDocumentFile::pictureFilesAreSharedWithinADocument()
{
    QImage image(5, 7, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString picturePath = m_desktop->path(QStringLiteral("tile.png"));
    QVERIFY(image.save(picturePath));
    buildTwoRows(picturePath);
    Globali::fmappa[0][4] = picturePath;
    const QString path = m_desktop->path(QStringLiteral("doc.kq4"));
    QVERIFY(Globali::salva_presentazione(*platform::FolderItem::fromPath(path)));
    Globali::apri_presentazione(platform::FolderItem::fromPath(path));
    QVERIFY(Globali::mappa[1][3]);
    QCOMPARE(Globali::mappa[1][3]->size(), QSize(5, 7));
    QVERIFY(Globali::mappa[0][4] == Globali::mappa[1][3]);
}

void TestDocumentFile::damagedInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("qdati");
    QTest::addColumn<QStringList>("lines");

    const QStringList none;
    const QString zero = QStringLiteral("0 pixels/mm.");
    QTest::newRow("empty file") << QByteArray() << 0 << QStringList{zero};
    QTest::newRow("count 2 alone") << QByteArray("2\r") << 2 << QStringList{zero, zero, zero};
    QTest::newRow("count -1") << QByteArray("-1\r5\r") << -1 << none;
    QTest::newRow("count -7") << QByteArray("-7\r") << -1 << none;
    QTest::newRow("count 2000000000") << QByteArray("2000000000\r") << -1 << none;
    QTest::newRow("count of 30 digits") << QByteArray("123456789012345678901234567890\r") << -1 << none;
    QTest::newRow("count 10000 rows") << QByteArray("9999\r") << 9999 << QStringList();
    QTest::newRow("count 10001 rows") << QByteArray("10000\r") << -1 << none;
    QTest::newRow("non-numeric count") << QByteArray("two\r") << 0 << QStringList{zero};
    QTest::newRow("30-digit height") << QByteArray("0\r1\r123456789012345678901234567890\r") << 0
                                      << QStringList{QStringLiteral("2147483647 pixels/mm.")};
    QTest::newRow("negative height") << QByteArray("0\r1\r-40\r") << 0 << QStringList{QStringLiteral("-40 pixels/mm.")};
    QByteArray lf = fixture("two-rows.kq4");
    lf.replace('\r', '\n');
    QTest::newRow("LF line ends") << lf << 1 << QStringList{QStringLiteral("120 pixels/mm."), QStringLiteral("80 pixels/mm.")};
    QByteArray crlf = fixture("two-rows.kq4");
    crlf.replace("\r", "\r\n");
    QTest::newRow("CRLF line ends") << crlf << 1 << QStringList{QStringLiteral("120 pixels/mm."), QStringLiteral("80 pixels/mm.")};
    QTest::newRow("binary noise") << QByteArray("\x00\xff\x01\r\x89PNG", 9) << 0 << QStringList{zero};
}

void TestDocumentFile::damagedInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, qdati);
    QFETCH(QStringList, lines);
    const QString path = m_desktop->path(QStringLiteral("damaged.kq4"));
    put(path, bytes);
    Globali::apri_presentazione(platform::FolderItem::fromPath(path));
    QCOMPARE(Globali::qdati, qdati);
    QCOMPARE(Globali::dati.size(), size_t(qdati + 1));
    QCOMPARE(Globali::mappa.size(), Globali::dati.size());
    QCOMPARE(Globali::fmappa.size(), Globali::dati.size());
    QCOMPARE(m_list.count(), qdati + 1);
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(m_list.lineText(i), lines.at(i));
}

void TestDocumentFile::slotReference_data()
{
    // What the picture of a slot becomes: "none", "notfound", "picture" (read
    // from the file) or "texture N" (the shared built-in picture).
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << "none";
    QTest::newRow("built-in 1") << "xxintmappaxx1" << "texture 1";
    QTest::newRow("built-in 22") << "xxintmappaxx22" << "texture 22";
    QTest::newRow("prefix alone") << "xxintmappaxx" << "none";
    QTest::newRow("built-in 0") << "xxintmappaxx0" << "none";
    QTest::newRow("built-in 99") << "xxintmappaxx99" << "none";
    QTest::newRow("built-in -3") << "xxintmappaxx-3" << "none";
    QTest::newRow("built-in garbage") << "xxintmappaxxabc" << "none";
    QTest::newRow("missing path") << "@/gone.png" << "notfound";
    QTest::newRow("directory path") << "@/dir" << "none";
    QTest::newRow("fifo path") << "@/fifo" << "none";
    QTest::newRow("text file as picture") << "@/notes.txt" << "none";
    QTest::newRow("truncated png") << "@/cut.png" << "none";
    QTest::newRow("good png") << "@/good.png" << "picture";
}

void TestDocumentFile::slotReference()
{
    QFETCH(QString, reference);
    QFETCH(QString, expected);
    const QString folder = m_desktop->folder.path();
    QDir(folder).mkdir(QStringLiteral("dir"));
    QCOMPARE(mkfifo(m_desktop->path(QStringLiteral("fifo")).toLocal8Bit().constData(), 0600), 0);
    put(m_desktop->path(QStringLiteral("notes.txt")), "not a picture\n");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(m_desktop->path(QStringLiteral("good.png"))));
    put(m_desktop->path(QStringLiteral("cut.png")), readBack(m_desktop->path(QStringLiteral("good.png"))).left(60));
    reference.replace(QLatin1Char('@'), folder);

    buildTwoRows(QString());
    Globali::fmappa[1][2] = reference;
    const QString path = m_desktop->path(QStringLiteral("ref.kq4"));
    QVERIFY(Globali::salva_presentazione(*platform::FolderItem::fromPath(path)));
    Globali::apri_presentazione(platform::FolderItem::fromPath(path));

    QCOMPARE(Globali::fmappa[1][2], reference);
    const Picture &picture = Globali::mappa[1][2];
    if (expected == QLatin1String("none")) {
        QVERIFY(!picture);
    } else if (expected == QLatin1String("notfound")) {
        QVERIFY(picture && picture == notfound());
    } else if (expected.startsWith(QLatin1String("texture "))) {
        const int n = expected.mid(8).toInt();
        QVERIFY(picture && picture == Globali::texture[size_t(n)]);
    } else {
        QVERIFY(picture);
        QCOMPARE(picture->size(), QSize(40, 30));
    }
    // Slots of the whole row do not spill into the tiles.
    QVERIFY(!Globali::mappa[1][3]);
}

void TestDocumentFile::unopenableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing path") << QStringLiteral("missing.kq4");
    QTest::newRow("directory") << QStringLiteral("folder.kq4");
    QTest::newRow("fifo") << QStringLiteral("fifo.kq4");
}

void TestDocumentFile::unopenableFile()
{
    QFETCH(QString, name);
    QDir(m_desktop->folder.path()).mkdir(QStringLiteral("folder.kq4"));
    QCOMPARE(mkfifo(m_desktop->path(QStringLiteral("fifo.kq4")).toLocal8Bit().constData(), 0600), 0);
    buildTwoRows(QString());
    m_list.addLine(QStringLiteral("stale"));
    Globali::apri_presentazione(platform::FolderItem::fromPath(m_desktop->path(name)));
    // The empty document of the reset stays; the program goes on.
    QCOMPARE(Globali::qdati, 0);
    QCOMPARE(m_list.count(), 0);
    QVERIFY(Globali::fmappa[0][2].isEmpty());
}

void TestDocumentFile::noneLeavesDocumentAlone()
{
    buildTwoRows(QString());
    m_list.addLine(QStringLiteral("kept"));
    Globali::apri_presentazione(std::nullopt);
    QCOMPARE(Globali::qdati, 1);
    QCOMPARE(m_list.count(), 1);
    QCOMPARE(Globali::fmappa[0][2], QStringLiteral("xxintmappaxx5"));
}

void TestDocumentFile::missingPlaceholderResourceIsAskedAgain()
{
    int asked = 0;
    BuiltinPictures::clearCaches();
    BuiltinPictures::setSource([&asked](int number) -> Picture {
        if (number == 178) {
            ++asked;
            return {};
        }
        return std::make_shared<QImage>(2, 2, QImage::Format_RGB32);
    });
    put(m_desktop->path(QStringLiteral("m.kq4")),
        QByteArray("0\r") + QByteArray(21, '\r').replace('\r', "1\r") + "/gone/a.png\r/gone/b.png\r\r\r\r");
    Globali::apri_presentazione(platform::FolderItem::fromPath(m_desktop->path(QStringLiteral("m.kq4"))));
    QVERIFY(!Globali::mappa[0][0]);
    QVERIFY(!Globali::mappa[0][1]);
    QCOMPARE(Globali::fmappa[0][1], QStringLiteral("/gone/b.png"));
    QCOMPARE(asked, 2);
}

QTEST_GUILESS_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
