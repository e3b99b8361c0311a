/*
 * Tests reading and writing the document file and resolving its picture references. init installs
 * a FakeServices folder for the files, a PlainRowList as the list the reader fills, and a
 * BuiltinPictures source that hands out one 8x8 picture per number, then fills Globali::texture 1
 * to 22; cleanup removes these hooks. Tests build a document in Globali or as raw bytes, write it
 * with salva_presentazione, read it with apri_presentazione or DocumentFile::read, and compare
 * rows, references, pictures and list lines. A file is a row count line, then 29 lines per row (21
 * fields, 5 references, 3 fields), each ended by a carriage return. Other tests bound what a read
 * costs: bytes taken from huge input, decodes per cache, decoded pixels per read, and sharing
 * across threads.
 */
#include "core/builtinpictures.h"
#include "core/documentfile.h"
#include "core/globali.h"
#include "core/rowlist.h"
#include "platform/textstream.h"
#include "fakeservices.h"
#include "largefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads a stored fixture from the test data folder and stops the whole run if it is missing,
// rather than comparing against empty bytes.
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
    // An unopenable file yields the marker text instead of empty bytes, so it cannot pass for an
    // empty written file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write is fatal too, so no test runs on half-written input.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Encodes a solid RGB32 picture of the given size as PNG bytes; png(40, 30), for example, decodes
// to 40*30*4 = 4800 bytes.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The CRC-32 that PNG chunks carry: start from all ones, fold in each byte low bit first, with the
// mask selected by the low bit, and invert at the end.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A file whose name is given as the file system's bytes, whatever they are.
void putNative(const QByteArray &path, const QByteArray &bytes)
{
    // POSIX open takes the path bytes as they are, so names that are not in the locale's encoding
    // can be created; each call truncates and uses mode 0600.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        qFatal("cannot write %s", path.constData());
    ::close(fd);
}

// A one-row document file whose five slots hold these reference lines.
QByteArray oneRowDocument(const QByteArrayList &references)
{
    // A count of 0 means one row; the 21 fields before the references are 50 and the three after
    // them 0, and a missing reference writes an empty line.
    QByteArray bytes("0\r");
    for (int field = 0; field <= 20; ++field)
        bytes += "50\r";
    for (int slot = 0; slot < Globali::kSlots; ++slot)
        bytes += references.value(slot) + '\r';
    return bytes + "0\r0\r0\r";
}

// The document of the worked two-row example, built in the model.
void buildTwoRows(const QString &picturePath)
{
    // Two rows, so qdati, the last index, is 1; row 1 starts from the new-row defaults with field
    // 1 set to 80, and field 1 is the height the list shows, 120 and 80 pixels/mm.
    Globali::resizeRows(2);
    Globali::qdati = 1;
    Globali::dati[0] = {4, 120, 100, 60, 80, 50, 255, 255, 255, 127, 63, 63, 200, 30, 30, 30, 120, 200, 0, 0, 0, 0, 1, 25};
    Globali::dati[1] = Globali::newRowFields();
    Globali::dati[1][1] = 80;
    // Slot 2 of row 0 names built-in texture 5, and slot 3 of row 1 names the given picture path.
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
    void referenceKeepsItsBytes_data();
    void referenceKeepsItsBytes();
    void longestReference_data();
    void longestReference();
    void hugeFileReadsOnlyItsLines();
    void linesPastTheAnnouncedOnesAreNeverRead();
    void oneFileIsDecodedOnce();
    void picturesAreBoundedPerRead();
    void cacheIsSharedByThreads();

private:
    // Scratch folder and services, made anew in init and deleted in cleanup.
    FakeServices *m_desktop = nullptr;
    PlainRowList m_list;
    // Pictures the source has handed out, by number, so one number yields the same shared picture
    // throughout a test.
    std::map<int, Picture> m_pictures;
};

void TestDocumentFile::init()
{
    m_desktop = new FakeServices;
    // Empties the list and installs it as the one Globali fills, before initialise runs.
    m_list.removeAll();
    Globali::setRowListProvider([this]() -> RowList & { return m_list; });
    Globali::initialise();
    m_pictures.clear();
    BuiltinPictures::clearCaches();
    // The source makes an 8x8 picture the first time a number is asked for and returns that same
    // one afterwards, so pointer comparisons against texture entries hold.
    BuiltinPictures::setSource([this](int number) {
        Picture &picture = m_pictures[number];
        if (!picture)
            picture = std::make_shared<QImage>(8, 8, QImage::Format_RGB32);
        return picture;
    });
    // Built-in textures 1 to 22 go into Globali::texture from the source just installed; index 0
    // is left as it is.
    for (int n = 1; n <= 22; ++n)
        Globali::texture[size_t(n)] = BuiltinPictures::textureNumber(n);
}

void TestDocumentFile::cleanup()
{
    // Removes the hooks that capture this test object and clears the caches they filled, before
    // the services are deleted.
    BuiltinPictures::setSource({});
    BuiltinPictures::clearCaches();
    Globali::setRowListProvider({});
    delete m_desktop;
}

void TestDocumentFile::writesWorkedExampleByteForByte()
{
    // The picture path need not exist for the written bytes to match the fixture.
    buildTwoRows(QStringLiteral("/nonexistent/zellaro/bricks.png"));
    const QString path = m_desktop->path(QStringLiteral("out.kq4"));
    QVERIFY(Globali::salva_presentazione(*platform::FolderItem::fromPath(path)));
    const QByteArray written = readBack(path);
    // Two rows of 29 lines plus the count line make 59 carriage returns, with no line feed
    // anywhere and one ending the file.
    QCOMPARE(written, fixture("two-rows.kq4"));
    QCOMPARE(written.count('\r'), 59);
    QVERIFY(written.endsWith('\r'));
    QVERIFY(!written.contains('\n'));
}

void TestDocumentFile::readsWorkedExample()
{
    const QString path = m_desktop->path(QStringLiteral("Bricks.kq4"));
    put(path, fixture("two-rows.kq4"));
    // The name and the rendering are set beforehand to show which of them the reader touches.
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
    // After reading, no row is selected.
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
    // Three rows give 1 + 29*3 = 88 carriage returns.
    QCOMPARE(readBack(path).count('\r'), 1 + 29 * 3);
    // Shrinking to one row first shows that the reader restores the row count itself.
    Globali::resizeRows(1);
    Globali::apri_presentazione(platform::FolderItem::fromPath(path));
    QCOMPARE(Globali::qdati, 2);
    QVERIFY(Globali::dati == rows);
    QVERIFY(Globali::fmappa == refs);
    QVERIFY(Globali::mappa[0][0] == pyramid());
}

void TestDocumentFile::pictureFilesAreSharedWithinADocument()
{
    // The picture file is referenced twice, from row 1 slot 3 and row 0 slot 4; reading shares one
    // decoded picture between them.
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
    // Each row gives the expected qdati and first list lines. An empty or non-numeric count reads
    // as 0, one row of zeros; a negative count, or one past 9999, reads as -1 with no rows; a
    // height past int's range is clamped to 2147483647.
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
    // 9999 is the largest count accepted, for 10000 rows; no lines are listed, so only the number
    // of rows is checked.
    QTest::newRow("count 10000 rows") << QByteArray("9999\r") << 9999 << QStringList();
    QTest::newRow("count 10001 rows") << QByteArray("10000\r") << -1 << none;
    QTest::newRow("non-numeric count") << QByteArray("two\r") << 0 << QStringList{zero};
    QTest::newRow("30-digit height") << QByteArray("0\r1\r123456789012345678901234567890\r") << 0
                                      << QStringList{QStringLiteral("2147483647 pixels/mm.")};
    QTest::newRow("negative height") << QByteArray("0\r1\r-40\r") << 0 << QStringList{QStringLiteral("-40 pixels/mm.")};
    // The worked example with every carriage return turned into a line feed, or into a CR LF pair,
    // still reads as the same two rows.
    QByteArray lf = fixture("two-rows.kq4");
    lf.replace('\r', '\n');
    QTest::newRow("LF line ends") << lf << 1 << QStringList{QStringLiteral("120 pixels/mm."), QStringLiteral("80 pixels/mm.")};
    QByteArray crlf = fixture("two-rows.kq4");
    crlf.replace("\r", "\r\n");
    QTest::newRow("CRLF line ends") << crlf << 1 << QStringList{QStringLiteral("120 pixels/mm."), QStringLiteral("80 pixels/mm.")};
    // Nine bytes containing a NUL need the explicit length; the count line does not parse, so one
    // empty row results.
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
    // Every row array has qdati + 1 entries, none for -1, and so does the list.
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
    // An @ in a reference becomes the scratch folder in the test.
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << "none";
    QTest::newRow("built-in 1") << "xxintmappaxx1" << "texture 1";
    QTest::newRow("built-in 22") << "xxintmappaxx22" << "texture 22";
    // Only numbers 1 to 22 after the prefix name a built-in texture; 0, 99, a sign or text gives
    // no picture.
    QTest::newRow("prefix alone") << "xxintmappaxx" << "none";
    QTest::newRow("built-in 0") << "xxintmappaxx0" << "none";
    QTest::newRow("built-in 99") << "xxintmappaxx99" << "none";
    QTest::newRow("built-in -3") << "xxintmappaxx-3" << "none";
    QTest::newRow("built-in garbage") << "xxintmappaxxabc" << "none";
    // A missing file shows the placeholder, while a path that exists but does not decode as a
    // picture gives none.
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
    // Sets up one of each kind of file the rows name: a directory, a FIFO, a text file, a good
    // 40x30 PNG, and its first 60 bytes as a truncated PNG.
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
    // The reference goes through a write and a read, so it is checked both as stored in the file
    // and as resolved.
    QVERIFY(Globali::salva_presentazione(*platform::FolderItem::fromPath(path)));
    Globali::apri_presentazione(platform::FolderItem::fromPath(path));

    // The reference text is kept whatever its picture becomes.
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
    // Both odd entries are made for every row; only the one named is opened.
    QDir(m_desktop->folder.path()).mkdir(QStringLiteral("folder.kq4"));
    QCOMPARE(mkfifo(m_desktop->path(QStringLiteral("fifo.kq4")).toLocal8Bit().constData(), 0600), 0);
    // A two-row document and a list line exist before the failed open, so the check shows that the
    // reset clears them.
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
    // With no file given, nothing is reset: rows, list and references stay as built.
    Globali::apri_presentazione(std::nullopt);
    QCOMPARE(Globali::qdati, 1);
    QCOMPARE(m_list.count(), 1);
    QCOMPARE(Globali::fmappa[0][2], QStringLiteral("xxintmappaxx5"));
}

void TestDocumentFile::missingPlaceholderResourceIsAskedAgain()
{
    int asked = 0;
    BuiltinPictures::clearCaches();
    // Number 178 yields no picture and counts how often it is asked for; every other number gets a
    // 2x2 picture.
    BuiltinPictures::setSource([&asked](int number) -> Picture {
        if (number == 178) {
            ++asked;
            return {};
        }
        return std::make_shared<QImage>(2, 2, QImage::Format_RGB32);
    });
    // One row of 21 fields of 1, references to two missing files and three empty ones, and no
    // trailing fields.
    put(m_desktop->path(QStringLiteral("m.kq4")),
        QByteArray("0\r") + QByteArray(21, '\r').replace('\r', "1\r") + "/gone/a.png\r/gone/b.png\r\r\r\r");
    Globali::apri_presentazione(platform::FolderItem::fromPath(m_desktop->path(QStringLiteral("m.kq4"))));
    QVERIFY(!Globali::mappa[0][0]);
    QVERIFY(!Globali::mappa[0][1]);
    QCOMPARE(Globali::fmappa[0][1], QStringLiteral("/gone/b.png"));
    // Each of the two missing files asks again, so the empty answer is not kept; their slots stay
    // empty while the references keep their paths.
    QCOMPARE(asked, 2);
}

void TestDocumentFile::referenceKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    // Names as raw bytes: Latin-1, UTF-8 and line feeds inside the name, which a file with
    // carriage-return line ends keeps as part of the name.
    QTest::newRow("latin-1 name") << QByteArray("caf\xe9.png");
    QTest::newRow("utf-8 name") << QByteArray("caf\xc3\xa9.png");
    QTest::newRow("line feed in the name") << QByteArray("two\nlines.png");
    QTest::newRow("line feed first") << QByteArray("\nfirst.png");
}

// The reference is the bytes of the file's name: it opens that file and is
// written back unchanged, through the file, Undo or the catalogue alike.
void TestDocumentFile::referenceKeepsItsBytes()
{
    QFETCH(QByteArray, name);
    // The path as file-system bytes; the one row names it from slots 0 and 2.
    const QByteArray picture = QFile::encodeName(m_desktop->folder.path()) + '/' + name;
    putNative(picture, png(6, 4));
    // QTemporaryDir cannot remove a name that is not in the locale's encoding.
    const auto unlink = qScopeGuard([&picture] { ::unlink(picture.constData()); });
    const QByteArray document = oneRowDocument({picture, QByteArray(), picture});
    const QString path = m_desktop->path(QStringLiteral("bytes.kq4"));
    put(path, document);

    Globali::apri_presentazione(platform::FolderItem::fromPath(path));
    QCOMPARE(Globali::qdati, 0);
    // Reading keeps each byte as one Latin-1 character, so toLatin1 gives back the name's bytes.
    QCOMPARE(Globali::fmappa[0][0].toLatin1(), picture);
    QVERIFY(Globali::mappa[0][0]);
    QVERIFY(Globali::mappa[0][0] != notfound());
    QCOMPARE(Globali::mappa[0][0]->size(), QSize(6, 4));
    // Both slots name the same file and share one picture.
    QVERIFY(Globali::mappa[0][2] == Globali::mappa[0][0]);

    const QString copy = m_desktop->path(QStringLiteral("copy.kq4"));
    QVERIFY(Globali::salva_presentazione(*platform::FolderItem::fromPath(copy)));
    // Writing the document back gives the same bytes that were read.
    QCOMPARE(readBack(copy), document);
}

void TestDocumentFile::longestReference_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("kept");
    // A reference of PATH_MAX - 1 or of LineReader::kMaxLineBytes characters is kept; one
    // character more is written as an empty reference.
    QTest::newRow("longest path") << PATH_MAX - 1 << true;
    QTest::newRow("longest line") << int(platform::LineReader::kMaxLineBytes) << true;
    QTest::newRow("past any path") << int(platform::LineReader::kMaxLineBytes) + 1 << false;
}

// The writer never writes a line the reader would take for the end of the
// document: a reference that no path can be is written as none.
void TestDocumentFile::longestReference()
{
    QFETCH(int, length);
    QFETCH(bool, kept);
    QString reference;
    // Builds the reference from segments of '/' followed by 200 'd's, then cuts it to exactly
    // length characters.
    while (reference.size() < length)
        reference += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    reference.truncate(length);
    buildTwoRows(reference);
    // A later reference in the same row must still read back, which shows the row's line count
    // stayed intact.
    Globali::fmappa[1][4] = QStringLiteral("xxintmappaxx7");
    const std::vector<Globali::Row> rows = Globali::dati;
    const QString path = m_desktop->path(QStringLiteral("long.kq4"));
    QVERIFY(Globali::salva_presentazione(*platform::FolderItem::fromPath(path)));

    Globali::apri_presentazione(platform::FolderItem::fromPath(path));
    QCOMPARE(Globali::qdati, 1);
    QVERIFY(Globali::dati == rows);
    QCOMPARE(Globali::fmappa[1][3], kept ? reference : QString());
    QCOMPARE(Globali::fmappa[1][4], QStringLiteral("xxintmappaxx7"));
}

// A 4 GB file costs what its first lines cost: the line that no document can
// hold ends it there, as a file that ends early.
void TestDocumentFile::hugeFileReadsOnlyItsLines()
{
    // Count 1 announces two rows, but only the first 21 fields of row 0 are written;
    // makeSparseFile supplies the rest of the 4 GiB file.
    QByteArray start("1\r");
    const Globali::Row row0{4, 120, 100, 60, 80, 50, 255, 255, 255, 127, 63, 63, 200, 30, 30, 30, 120, 200, 0, 0, 0};
    for (int field = 0; field <= 20; ++field)
        start += QByteArray::number(row0[size_t(field)]) + '\r';
    const QString path = m_desktop->path(QStringLiteral("huge.kq4"));
    QVERIFY(largefile::makeSparseFile(path, start, qint64(4) << 30));

    const qint64 before = largefile::bytesReadSoFar();
    Globali::apri_presentazione(platform::FolderItem::fromPath(path));
    const qint64 read = largefile::bytesReadSoFar() - before;
    // before must be non-negative and the read must take under 16 MiB of the 4 GiB.
    QVERIFY2(before >= 0 && read < (16 << 20), qPrintable(QStringLiteral("read %1 bytes").arg(read)));

    QCOMPARE(Globali::qdati, 1);
    QVERIFY(Globali::dati[0] == row0); // its shapes, past the end, are 0
    // Row 1 and every reference read as empty once the file stops yielding lines.
    QVERIFY(Globali::dati[1] == Globali::Row{});
    for (const Globali::RowRefs &refs : Globali::fmappa)
        for (const QString &reference : refs)
            QVERIFY(reference.isEmpty());
    QCOMPARE(m_list.count(), 2);
    QCOMPARE(m_list.lineText(0), QStringLiteral("120 pixels/mm."));
}

// Even how lines end is judged from the announced lines alone: a carriage
// return without its line feed far past them is never looked for.
void TestDocumentFile::linesPastTheAnnouncedOnesAreNeverRead()
{
    // Each line is a 7 followed by 60 spaces; 400000 of them with CR LF ends make about 25 MB, and
    // a lone carriage return comes last.
    const QByteArray line = "7" + QByteArray(60, ' ');
    largefile::CountingBuffer buffer;
    buffer.setData("1\r\n" + (line + "\r\n").repeated(400000) + "\r");
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const DocumentFile::Content content = DocumentFile::read(&buffer);
    // Two announced rows take 1 + 2*29 = 59 lines, so the buffer may give up less than 1 MiB.
    QVERIFY2(buffer.taken < (1 << 20), qPrintable(QStringLiteral("read %1 bytes").arg(buffer.taken)));
    QCOMPARE(content.qdati, 1);
    // Fields read as 7 despite the trailing spaces, while each reference keeps the whole line,
    // spaces included.
    Globali::Row sevens;
    sevens.fill(7);
    for (size_t i = 0; i < 2; ++i) {
        QVERIFY(content.rows[i] == sevens);
        for (const QString &reference : content.refs[i])
            QCOMPARE(reference, QString::fromLatin1(line));
    }
}

// Other spellings of one path and links to one file share one decode, in one
// read and across the reads of one cache.
void TestDocumentFile::oneFileIsDecodedOnce()
{
    const QString folder = m_desktop->folder.path();
    QDir(folder).mkdir(QStringLiteral("a"));
    put(m_desktop->path(QStringLiteral("a/big.png")), png(30, 20));
    QVERIFY(QFile::link(m_desktop->path(QStringLiteral("a/big.png")), m_desktop->path(QStringLiteral("link.png"))));
    const QByteArray base = QFile::encodeName(folder);
    const QString path = m_desktop->path(QStringLiteral("spellings.kq4"));
    // Five spellings of one file: plain, with ./ segments, with // and .., and through a symbolic
    // link.
    put(path, oneRowDocument({base + "/a/big.png", base + "/a/./big.png", base + "/a/././big.png",
                              base + "//a/../a/big.png", base + "/link.png"}));

    // One cache serves both reads, so the second read finds the decoded picture already there.
    platform::PictureCache cache;
    Globali::apri_presentazione(platform::FolderItem::fromPath(path), cache);
    const Picture first = Globali::mappa[0][0];
    QVERIFY(first && first != notfound());
    for (const Picture &picture : Globali::mappa[0])
        QVERIFY(picture == first);
    Globali::apri_presentazione(platform::FolderItem::fromPath(path), cache);
    QVERIFY(Globali::mappa[0][4] == first);
    QCOMPARE(cache.decodeCount(), 1);
}

// A read holds at most its budget of decoded pixels; past it a slot shows the
// missing-picture placeholder. A header that announces a huge picture is
// refused before anything is decoded.
void TestDocumentFile::picturesAreBoundedPerRead()
{
    // Budget 10000 bytes: p1 and p2 take 4800 each, 9600 in all; the repeated p1 costs nothing; p3
    // would reach 14400, so it gets the placeholder.
    for (const char *name : {"p1.png", "p2.png", "p3.png"})
        put(m_desktop->path(QString::fromLatin1(name)), png(40, 30)); // 4800 bytes decoded
    // A 1x1 picture whose header says 30000 x 30000, a 3.6 GB picture.
    QByteArray huge = png(1, 1);
    // Overwrites the width and height in the IHDR chunk; its CRC covers the chunk type and data,
    // 17 bytes from offset 12, and is rewritten big-endian at 29 so the header still passes its
    // check.
    huge.replace(16, 8, QByteArray::fromHex("0000753000007530"));
    const quint32 crc = crc32(huge.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = char(crc >> (24 - 8 * i));
    put(m_desktop->path(QStringLiteral("huge.png")), huge);
    const QByteArray base = QFile::encodeName(m_desktop->folder.path());
    const std::vector<Globali::RowRefs> refs{{QString::fromLatin1(base + "/p1.png"), QString::fromLatin1(base + "/p2.png"),
                                              QString::fromLatin1(base + "/p1.png"), QString::fromLatin1(base + "/p3.png"),
                                              QString::fromLatin1(base + "/huge.png")}};

    platform::PictureCache cache(10000);
    const std::vector<Globali::RowPictures> pictures = DocumentFile::pictures(refs, cache);
    QVERIFY(pictures[0][0] && pictures[0][0] != notfound());
    QVERIFY(pictures[0][1] && pictures[0][1] != notfound());
    QVERIFY(pictures[0][2] == pictures[0][0]); // counted once
    QVERIFY(pictures[0][3] == notfound());
    QVERIFY(pictures[0][4] == notfound());
    // The bound is per read: the next read of the same cache starts afresh.
    const std::vector<Globali::RowPictures> again = DocumentFile::pictures({{refs[0][3]}}, cache);
    QVERIFY(again[0][0] && again[0][0] != notfound());

    // Without a budget, p1, p2 and p3 decode, three in all, while the huge header is still
    // refused.
    platform::PictureCache unbounded;
    QVERIFY(DocumentFile::pictures(refs, unbounded)[0][4] == notfound());
    QCOMPARE(unbounded.decodeCount(), 3);
}

void TestDocumentFile::cacheIsSharedByThreads()
{
    put(m_desktop->path(QStringLiteral("shared.png")), png(300, 200));
    const QString base = m_desktop->folder.path();
    const Globali::RowRefs row{base + QStringLiteral("/shared.png"), base + QStringLiteral("/./shared.png"),
                               QStringLiteral("xxintmappaxx3"), QString(), base + QStringLiteral("/gone.png")};
    platform::PictureCache cache;
    // Eight threads resolve the same two-row reference set through one cache at once.
    std::vector<std::vector<Globali::RowPictures>> results(8);
    std::vector<std::thread> workers;
    for (size_t t = 0; t < results.size(); ++t)
        workers.emplace_back([&, t] { results[t] = DocumentFile::pictures({row, row}, cache); });
    for (std::thread &worker : workers)
        worker.join();
    // There is one decode in all, and every thread gets the same picture for both spellings, the
    // shared texture 3, no picture for the empty slot and the placeholder for the missing file.
    QCOMPARE(cache.decodeCount(), 1);
    const Picture shared = results[0][0][0];
    QVERIFY(shared && shared != notfound());
    for (const auto &pictures : results) {
        for (const auto &got : pictures) {
            QVERIFY(got[0] == shared && got[1] == shared);
            QVERIFY(got[2] == Globali::texture[3]);
            QVERIFY(!got[3]);
            QVERIFY(got[4] == notfound());
        }
    }
}

QTEST_GUILESS_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
