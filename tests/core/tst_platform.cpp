/*
 * Qt Test cases for the platform layer: number parsing and formatting (Val, toInteger, StrReal),
 * LineReader's line splitting and how far it reads, FolderItem listing, type names, path bytes and
 * picture opening, and above all how writeAtomically and writeOwnFile save a file. The save tests
 * run the write under helpers that fill the disk, fail the sync or truncate, switch to another
 * account, or kill the writing process at a chosen FileWriter stage; each helper returns the
 * callable's int result, and asAccount returns -1 for a killed run. FakeServices gives a temporary
 * application folder that inAppFolder and nativePath resolve relative names against. Tests that
 * act as other accounts skip unless run as root.
 */
#include "platform/folderitem.h"
#include "platform/numbers.h"
#include "platform/services.h"
#include "platform/textstream.h"
#include "failingsync.h"
#include "fakeservices.h"
#include "fulldisk.h"
#include "largefile.h"
#include "otheraccount.h"
#include "ownedfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtTest>
#include <acl/libacl.h>
#include <csignal>
#include <fcntl.h>
#include <sys/xattr.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

// Declaring the two enums as metatypes lets them be columns of data-driven rows.
Q_DECLARE_METATYPE(platform::FolderItem::Sync)
Q_DECLARE_METATYPE(platform::FileWriter::Stage)

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void val_data();
    void val();
    void toInteger_data();
    void toInteger();
    void strReal_data();
    void strReal();
    void lineEnds_data();
    void lineEnds();
    void readsNoFurtherThanItsLines_data();
    void readsNoFurtherThanItsLines();
    void typeNames();
    void itemsByPosition();
    void itemsInNameOrder();
    void itemsKeepTheirNameBytes();
    void pictureOpensRegularFilesOnly();
    void pictureFiltersOfferWhatIsRead();
    void pathBytes();
    void atomicWriteReplaces_data();
    void atomicWriteReplaces();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void failedSyncKeepsOldFile_data();
    void failedSyncKeepsOldFile();
    void writeNotUndoneLeavesTheCopy();
    void writeKeepsTheFileAsItWas_data();
    void writeKeepsTheFileAsItWas();
    void writeThroughARelativeLink_data();
    void writeThroughARelativeLink();
    void saveKeepsTheAccessList();
    void killedSaveLeavesTheOldContent_data();
    void killedSaveLeavesTheOldContent();
    void ownFileIsNeverWrittenThrough_data();
    void ownFileIsNeverWrittenThrough();
};

namespace {

// A file that cannot be opened yields "(missing)", so a missing file never compares equal to an
// empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList filesIn(const QString &folder)
{
    // Hidden and system files are listed too, sorted by name, so a leftover temporary file or copy
    // shows up in any comparison; folders are left out.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

void TestPlatform::val_data()
{
    // Val returns 0 for any text that is not a whole signed integer once blanks are trimmed,
    // including a decimal point, trailing letters and a sign alone.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << QByteArray() << 0.0;
    QTest::newRow("zero") << QByteArray("0") << 0.0;
    QTest::newRow("negative") << QByteArray("-7") << -7.0;
    QTest::newRow("plus") << QByteArray("+12") << 12.0;
    QTest::newRow("blanks") << QByteArray("  42 ") << 42.0;
    QTest::newRow("letters") << QByteArray("abc") << 0.0;
    QTest::newRow("trailing letters") << QByteArray("12abc") << 0.0;
    QTest::newRow("decimal point") << QByteArray("1.5") << 0.0;
    QTest::newRow("sign alone") << QByteArray("-") << 0.0;
    // Thirty digits do not overflow: the result is the nearest double, about 1.23e29.
    QTest::newRow("30 digits") << QByteArray("123456789012345678901234567890") << 1.2345678901234568e29;
}

void TestPlatform::val()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    QCOMPARE(platform::Val(text), value);
}

void TestPlatform::toInteger_data()
{
    // toInteger truncates toward zero, clamps values beyond int's range to its limits, maps
    // infinity to the maximum and NaN to 0.
    QTest::addColumn<double>("real");
    QTest::addColumn<int>("integer");
    QTest::newRow("truncates up") << 2.9 << 2;
    QTest::newRow("truncates toward zero") << -2.9 << -2;
    // A value a hair below 29 still gives 28: there is no rounding to the nearest whole.
    QTest::newRow("just below a whole") << 28.999999999999996 << 28;
    QTest::newRow("saturates high") << 1e30 << std::numeric_limits<int>::max();
    QTest::newRow("saturates low") << -1e30 << std::numeric_limits<int>::min();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << std::numeric_limits<int>::max();
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestPlatform::toInteger()
{
    QFETCH(double, real);
    QFETCH(int, integer);
    QCOMPARE(platform::toInteger(real), integer);
}

void TestPlatform::strReal_data()
{
    // StrReal rounds to at most four decimals and drops trailing zeros and a bare point: 100/1024
    // is 0.09765625 and prints as "0.0977", while 50.0 prints as "50".
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 50.0 << "50";
    QTest::newRow("one decimal") << 12.5 << "12.5";
    QTest::newRow("repeating") << 100.0 / 3 << "33.3333";
    QTest::newRow("small") << 100.0 / 1024 << "0.0977";
    QTest::newRow("hundred") << 100.0 << "100";
}

void TestPlatform::strReal()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(platform::StrReal(value), text);
}

void TestPlatform::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("lines");
    // Whether lines end in CR, LF or CRLF, the same four lines come out, including the empty third
    // one.
    const QByteArrayList abc{"a", "b", "", "c"};
    QTest::newRow("cr") << QByteArray("a\rb\r\rc\r") << abc;
    QTest::newRow("lf") << QByteArray("a\nb\n\nc\n") << abc;
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n\r\nc\r\n") << abc;
    // A last line with no end is still returned.
    QTest::newRow("no final end") << QByteArray("a\rb\r\rc") << abc;
    // Where carriage returns end the lines, a line feed is part of a line.
    QTest::newRow("lf inside cr lines") << QByteArray("a\nx\rb\r\n\rc\r") << QByteArrayList{"a\nx", "b", "\n", "c"};
    // The first line ends in CRLF, but the lone CR after "b" makes CR the line end, so the LF
    // begins the second line as "\nb".
    QTest::newRow("crlf then lone cr") << QByteArray("a\r\nb\rc") << QByteArrayList{"a", "\nb", "c"};
    // The only CR is the last byte, so CR ends the lines and the LF before it stays inside the one
    // line "a\nb".
    QTest::newRow("lone cr at the end") << QByteArray("a\nb\r") << QByteArrayList{"a\nb"};
    // A line of exactly 1000 bytes is still read, so the bound of 1000 passed below is inclusive.
    QTest::newRow("longest line") << QByteArray(1000, 'x') + "\r7\r" << QByteArrayList{QByteArray(1000, 'x'), "7"};
    // A line longer than the bound ends the text: no later line is read,
    // and a carriage return past it decides nothing.
    QTest::newRow("longer line") << QByteArray("1\r") + QByteArray(1001, 'x') + "\r7\r" << QByteArrayList{"1"};
    // The 200000-byte line passes the bound before its CR is reached, so that CR is never seen and
    // LF ends the lines, giving "a" and "b".
    QTest::newRow("lone cr past a longer line")
        << QByteArray("a\nb\n") + QByteArray(200000, 'x') + "\r" << QByteArrayList{"a", "b"};
}

void TestPlatform::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, lines);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Any number of lines may be read, each at most 1000 bytes long.
    platform::LineReader reader(&buffer, platform::LineReader::kAnyLines, 1000);
    for (const QByteArray &line : lines)
        QCOMPARE(reader.readLine(), line);
    // Past the end every read is an empty line.
    QCOMPARE(reader.readLine(), QByteArray());
    // A second read past the end is still empty, so the end state is kept.
    QCOMPARE(reader.readLine(), QByteArray());
}

void TestPlatform::readsNoFurtherThanItsLines_data()
{
    // CountingBuffer records in taken how many bytes the reader pulled, so each row checks that
    // the reader stops early on input far larger than it needs.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("maxLines");
    QTest::addColumn<QByteArrayList>("lines");
    constexpr qsizetype any = platform::LineReader::kAnyLines;
    // 16 << 20 is 16 MiB, far beyond both the 1000-byte line bound and the 256 KiB read limit
    // checked below.
    const QByteArray huge(16 << 20, 'x');
    QTest::newRow("line without end") << QByteArray("1\r") + huge << any << QByteArrayList{"1"};
    QTest::newRow("long line, then more") << QByteArray("1\r") + huge + "\r7\r" << any << QByteArrayList{"1"};
    QTest::newRow("long line among line feeds") << QByteArray("a\nb\n") + huge + "\r" << any << QByteArrayList{"a", "b"};
    // 16 MiB of LF with no CR: the reader must settle on LF endings without scanning the whole
    // text for a CR.
    QTest::newRow("no carriage return") << QByteArray(16 << 20, '\n') << any << QByteArrayList{"", "", ""};
    // Only the lines asked for decide how lines end: a lone carriage return
    // past them is never looked for.
    QTest::newRow("lone cr past the lines asked for")
        << QByteArray("a\r\n").repeated(4 << 20) + "\r" << qsizetype(3) << QByteArrayList{"a", "a", "a"};
}

void TestPlatform::readsNoFurtherThanItsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, maxLines);
    QFETCH(QByteArrayList, lines);
    largefile::CountingBuffer buffer;
    buffer.setData(bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    platform::LineReader reader(&buffer, maxLines, 1000);
    for (const QByteArray &line : lines)
        QCOMPARE(reader.readLine(), line);
    // Only an unlimited reader is asked for one more line, which must be empty, whether the text
    // has ended or holds another empty line.
    if (maxLines == platform::LineReader::kAnyLines)
        QCOMPARE(reader.readLine(), QByteArray());
    // Reading more than 256 KiB would mean the reader buffered through input it did not need.
    QVERIFY2(buffer.taken <= 256 * 1024, qPrintable(QStringLiteral("read %1 bytes").arg(buffer.taken)));
}

void TestPlatform::typeNames()
{
    FakeServices desktop;
    // A folder named like a document must not be typed as one.
    QDir(desktop.folder.path()).mkdir(QStringLiteral("sub.kq4"));
    for (const char *name : {"a.kq4", "B.KQ4", "c.txt"}) {
        QFile file(desktop.path(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto type = [](const char *name) { return platform::FolderItem::inAppFolder(QString::fromLatin1(name)).typeName(); };
    // The extension is matched in either case, so "B.KQ4" is a document as well as "a.kq4".
    QCOMPARE(type("a.kq4"), QStringLiteral("zellaro/texture"));
    QCOMPARE(type("B.KQ4"), QStringLiteral("zellaro/texture"));
    QVERIFY(type("c.txt") != QStringLiteral("zellaro/texture"));
    QVERIFY(type("sub.kq4") != QStringLiteral("zellaro/texture"));
    // A name with the document extension but no file behind it gets no document type.
    QVERIFY(type("missing.kq4") != QStringLiteral("zellaro/texture"));
}

void TestPlatform::itemsByPosition()
{
    FakeServices desktop;
    // Created out of order, the files are still numbered by name: item(1) is "a", not the first
    // file created.
    for (const char *name : {"b", "a", "c"}) {
        QFile file(desktop.path(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const auto folder = platform::FolderItem::fromPath(desktop.folder.path());
    QVERIFY(folder);
    QCOMPARE(folder->items().size(), size_t(3));
    QCOMPARE(folder->item(1)->name(), QStringLiteral("a"));
    QCOMPARE(folder->item(3)->name(), QStringLiteral("c"));
    // Positions are 1-based, so 0 and 4 lie outside a three-item folder and give no item.
    QVERIFY(!folder->item(0));
    QVERIFY(!folder->item(4));
    // An empty path gives no folder item.
    QVERIFY(!platform::FolderItem::fromPath(QString()));
}

// The listing sorts for itself; it must keep the order QDir gives by name,
// in which every catalogue position is counted.
void TestPlatform::itemsInNameOrder()
{
    FakeServices desktop;
    // The names mix case, leading punctuation, digits, spaces, dots and high bytes, so any order
    // of the listing's own would differ from QDir's somewhere.
    const QByteArray names[] = {"b.kq4", "B.kq4", "a", "_x", ".hidden", "10", "9", "a b", "a.b", "ab",
                                "\xc3\xa9t\xc3\xa9", "\xc3\xa4", "Z", "zz", "\xe6\x97\xa5", "\xf0\x9f\x98\x80",
                                "~", "-"};
    for (const QByteArray &name : names) {
        const QByteArray path = QFile::encodeName(desktop.folder.path()) + '/' + name;
        // Opened with open() so that each name reaches the file system as raw bytes.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY2(fd >= 0, path.constData());
        ::close(fd);
    }
    QVERIFY(QDir(desktop.folder.path()).mkdir(QStringLiteral("Folder")));
    // A broken symbolic link must still be listed although its target does not exist.
    QVERIFY(QFile::link(desktop.path(QStringLiteral("nowhere")), desktop.path(QStringLiteral("broken link"))));

    const QStringList expected = QDir(desktop.folder.path())
                                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                QDir::Name);
    // Eighteen created names plus the folder and the broken link make twenty entries.
    QCOMPARE(expected.size(), qsizetype(std::size(names)) + 2);
    const auto folder = platform::FolderItem::fromPath(desktop.folder.path());
    QVERIFY(folder);
    QStringList listed;
    for (const platform::FolderItem &item : folder->items())
        listed.push_back(item.name());
    QCOMPARE(listed, expected);
    // item(position) must name the entry at the same 1-based position in QDir's order.
    for (int position = 1; position <= int(expected.size()); ++position)
        QCOMPARE(folder->item(position)->name(), expected.at(position - 1));
}

// Names that are not valid UTF-8 (Latin-1 bytes, a stray byte) are listed,
// and their items reach their own files, not a file of the name as text.
void TestPlatform::itemsKeepTheirNameBytes()
{
    FakeServices desktop;
    // Names below are built by appending bytes to this raw folder path, so they reach the file
    // system exactly.
    const QByteArray folderPath = QFile::encodeName(desktop.folder.path());
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    // O_EXCL makes creation fail rather than reuse an existing file of the same name.
    auto create = [&](const QByteArray &name, const QByteArray &bytes) {
        const int fd = ::open((folderPath + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    };
    // QTemporaryDir cannot remove what it cannot name.
    const auto removeAll = qScopeGuard([&] {
        ::unlink((folderPath + "/caf\xe9.kq4").constData());
        ::unlink((folderPath + "/caf\xe8.png").constData());
        ::rmdir((folderPath + "/dir\xff").constData());
    });
    // The bytes used in these names are not valid UTF-8 on their own, so a decoded QString name
    // could not reach these files.
    create("caf\xe9.kq4", "1\r");
    create("caf\xe8.png", png);
    QCOMPARE(::mkdir((folderPath + "/dir\xff").constData(), 0755), 0);

    const auto folder = platform::FolderItem::fromPath(desktop.folder.path());
    QVERIFY(folder);
    // The three items are taken by index in the order the listing gives them.
    const std::vector<platform::FolderItem> items = folder->items();
    QCOMPARE(items.size(), size_t(3));
    const platform::FolderItem &document = items[0];
    const platform::FolderItem &picture = items[1];
    const platform::FolderItem &subfolder = items[2];
    // pathBytes holds one character per byte, so toLatin1 gives back the exact bytes the file was
    // created with.
    QCOMPARE(picture.pathBytes().toLatin1(), folderPath + "/caf\xe8.png");
    QCOMPARE(document.pathBytes().toLatin1(), folderPath + "/caf\xe9.kq4");
    // item(2) is the same entry as items[1], so position lookup agrees with the listing.
    QCOMPARE(folder->item(2)->pathBytes(), picture.pathBytes());

    QCOMPARE(document.typeName(), QStringLiteral("zellaro/texture"));
    // A PNG gets the catch-all type, the folder gets "folder", and the document is typed by its
    // extension.
    QCOMPARE(picture.typeName(), QStringLiteral("special/any"));
    QCOMPARE(subfolder.typeName(), QStringLiteral("folder"));
    QVERIFY(document.isFile() && subfolder.isFolder() && !subfolder.isFile());
    QFile read;
    QVERIFY(document.openForReading(read));
    QCOMPARE(read.readAll(), QByteArray("1\r"));
    read.close();
    QVERIFY(picture.openAsPicture());
    QCOMPARE(picture.openAsPicture()->size(), QSize(3, 2));

    // Saving through the byte-exact path replaces the content, and the listing still holds three
    // entries, so no file was left under a decoded name.
    QVERIFY(document.writeAtomically("2\r", desktop.folder.path()));
    QVERIFY(document.openForReading(read));
    QCOMPARE(read.readAll(), QByteArray("2\r"));
    read.close();
    QCOMPARE(folder->items().size(), size_t(3));

    // remove works on both files and the folder through their name bytes, which leaves the folder
    // empty and gives the scope guard nothing to remove.
    for (const platform::FolderItem &item : items)
        QVERIFY(item.remove());
    QVERIFY(folder->items().empty());
}

void TestPlatform::pictureOpensRegularFilesOnly()
{
    FakeServices desktop;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(desktop.path(QStringLiteral("p.png"))));
    // A real PNG in the application folder opens at its own size.
    const Picture picture = platform::FolderItem::inAppFolder(QStringLiteral("p.png")).openAsPicture();
    QVERIFY(picture);
    QCOMPARE(picture->size(), QSize(3, 2));

    // The FIFO is created by its local 8-bit path.
    const QByteArray fifo = desktop.path(QStringLiteral("fifo")).toLocal8Bit();
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    // A FIFO is not a regular file, so no picture is opened from it; opening one for reading would
    // wait for a writer.
    QVERIFY(!platform::FolderItem::inAppFolder(QStringLiteral("fifo")).openAsPicture());
    QVERIFY(!platform::FolderItem::inAppFolder(QString()).openAsPicture());
}

// A picture of every format this Qt writes and reads is offered by the
// picture Open's first filter by its extension (matched in either case, as
// the dialog matches) and read; the second filter offers every file.
void TestPlatform::pictureFiltersOfferWhatIsRead()
{
    FakeServices desktop;
    // The two labels are passed in, and each filter is a label followed by its patterns in
    // parentheses.
    const QStringList filters = platform::QtServices::pictureFilters(QStringLiteral("Immagini"),
                                                                     QStringLiteral("Tutti i file"));
    QCOMPARE(filters.size(), 2);
    QVERIFY2(filters[0].startsWith(QStringLiteral("Immagini (*.")), qPrintable(filters[0]));
    QVERIFY(filters[0].endsWith(QLatin1Char(')')));
    QCOMPARE(filters[1], QStringLiteral("Tutti i file (*)"));
    // The patterns are the text after the first "(" with the closing ")" chopped.
    const QString patterns = filters[0].section(QLatin1Char('('), 1).chopped(1);

    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    int tried = 0;
    // Only formats this Qt can both write and read are tried, and a format whose save fails is
    // skipped.
    for (const QByteArray &format : QImageWriter::supportedImageFormats()) {
        if (!readable.contains(format))
            continue;
        const QString name = QStringLiteral("p.") + QString::fromLatin1(format);
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (!image.save(desktop.path(name), format.constData()))
            continue;
        ++tried;
        QVERIFY2(QDir::match(patterns, name), qPrintable(name));
        QVERIFY2(platform::FolderItem::inAppFolder(name).openAsPicture(), qPrintable(name));
    }
    for (const char *name : {"p.png", "p.jpg", "p.jpeg", "p.bmp", "p.gif", "p.PNG", "p.JPG"})
        QVERIFY2(QDir::match(patterns, QString::fromLatin1(name)), name);
    // At least four formats must have been saved, matched and read back.
    QVERIFY(tried >= 4);
    // Documents are not offered by the picture filter.
    QVERIFY(!QDir::match(patterns, QStringLiteral("texture.kq4")));
}

void TestPlatform::pathBytes()
{
    // A reference holds the file system's bytes, one character per byte.
    const auto item = platform::FolderItem::fromPath(QStringLiteral("/tmp/citt\u00e0.png"));
    QVERIFY(item);
    // The QString's UTF-8 encoding appears byte by byte, each byte as one Latin-1 character.
    QCOMPARE(item->pathBytes(), QString::fromLatin1("/tmp/citt\xc3\xa0.png"));
    QCOMPARE(platform::nativePath(item->pathBytes()), QByteArray("/tmp/citt\xc3\xa0.png"));
    // nativePath turns each character back into one byte, so even bytes that are not valid UTF-8
    // pass through unchanged.
    QCOMPARE(platform::nativePath(QString::fromLatin1("/tmp/caf\xe9")), QByteArray("/tmp/caf\xe9"));

    FakeServices desktop;
    // A relative name is resolved against the FakeServices folder.
    QCOMPARE(platform::nativePath(QStringLiteral("p.png")), QFile::encodeName(desktop.path(QStringLiteral("p.png"))));
    QVERIFY(platform::nativePath(QString()).isEmpty());
    // An empty path and a path holding a NUL both give an empty result, so no path cut short at a
    // NUL reaches the system.
    QVERIFY(platform::nativePath(QStringLiteral("/a\u0000b")).isEmpty());
}

void TestPlatform::atomicWriteReplaces_data()
{
    // Every row runs with and without a sync to disk.
    QTest::addColumn<platform::FolderItem::Sync>("sync");
    QTest::newRow("synced") << platform::FolderItem::Sync::ToDisk;
    QTest::newRow("not synced") << platform::FolderItem::Sync::No;
}

void TestPlatform::atomicWriteReplaces()
{
    QFETCH(platform::FolderItem::Sync, sync);
    FakeServices desktop;
    const platform::FolderItem target = platform::FolderItem::inAppFolder(QStringLiteral("doc.kq4"));
    // The first write creates the file and the second replaces it; afterwards only doc.kq4 is in
    // the folder, so no temporary file is left.
    QVERIFY(target.writeAtomically("old\r", desktop.folder.path(), sync));
    QVERIFY(target.writeAtomically("new\r", desktop.folder.path(), sync));
    QFile file(target.absolutePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new\r"));
    QCOMPARE(QDir(desktop.folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.kq4")});

    // A place that cannot hold a file reports failure.
    const platform::FolderItem impossible = target.child(QStringLiteral("inside-a-file.kq4"));
    // The target's parent is a regular file, so the write cannot be placed there and reports
    // failure.
    QVERIFY(!impossible.writeAtomically("x\r", desktop.folder.path(), sync));
}

void TestPlatform::fullDiskKeepsOldFile_data()
{
    // Rows give the old content, the size of the new content, the sync mode and whether the file
    // has a second hard link.
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<int>("size");
    QTest::addColumn<platform::FolderItem::Sync>("sync");
    QTest::addColumn<bool>("linked");
    constexpr auto synced = platform::FolderItem::Sync::ToDisk;
    constexpr auto notSynced = platform::FolderItem::Sync::No;
    // A small write stays in the device's buffer until the commit; a large
    // one fails on the way.
    QTest::newRow("small, synced") << QByteArray("old\r") << 200 << synced << false;
    QTest::newRow("small, not synced") << QByteArray("old\r") << 200 << notSynced << false;
    QTest::newRow("large, synced") << QByteArray("old\r") << 300000 << synced << false;
    QTest::newRow("large, not synced") << QByteArray("old\r") << 300000 << notSynced << false;
    // A file of two names is written in place: the disk fills half-way
    // through, and the old content is put back from its copy.
    QTest::newRow("two names, small") << QByteArray("old\r") << 200 << synced << true;
    QTest::newRow("two names, large") << QByteArray("old\r") << 300000 << synced << true;
    QTest::newRow("two names, not synced") << QByteArray("old\r") << 300000 << notSynced << true;
    // No room even for the copy: the file is not touched.
    QTest::newRow("two names, no room for a copy") << QByteArray(300, 'o') << 50 << synced << true;
}

void TestPlatform::fullDiskKeepsOldFile()
{
    QFETCH(QByteArray, old);
    QFETCH(int, size);
    QFETCH(platform::FolderItem::Sync, sync);
    QFETCH(bool, linked);
    FakeServices desktop;
    const platform::FolderItem target = platform::FolderItem::inAppFolder(QStringLiteral("doc.kq4"));
    // The old content is written before the disk is made to fill.
    QVERIFY(target.writeAtomically(old, desktop.folder.path()));
    QStringList names{QStringLiteral("doc.kq4")};
    // A second hard link gives the file two names, which the rows mark as written in place.
    if (linked) {
        QCOMPARE(::link(QFile::encodeName(target.absolutePath()).constData(),
                        QFile::encodeName(desktop.path(QStringLiteral("other.kq4"))).constData()),
                 0);
        names.push_back(QStringLiteral("other.kq4"));
    }

    // onFullDisk runs the write with the disk filling and returns the callable's result; 0 means
    // the write reported failure.
    const int wrote = onFullDisk(
        100, [&] { return target.writeAtomically(QByteArray(size, 'x'), desktop.folder.path(), sync) ? 1 : 0; });
    QCOMPARE(wrote, 0);

    // Every name still holds the old content, and filesIn shows no temporary file or copy left.
    for (const QString &name : names)
        QCOMPARE(contents(desktop.path(name)), old);
    QCOMPARE(filesIn(desktop.folder.path()), names);
}

void TestPlatform::failedSyncKeepsOldFile_data()
{
    // Rows give whether the file exists beforehand and whether it has a second hard link.
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("linked");
    QTest::newRow("new file") << false << false;
    QTest::newRow("replaced file") << true << false;
    QTest::newRow("file written in place") << true << true;
}

// A write whose sync to disk fails has not been done: the old file stays,
// and nothing of the new one is left behind. A write that asks for no sync
// goes through.
void TestPlatform::failedSyncKeepsOldFile()
{
    QFETCH(bool, existing);
    QFETCH(bool, linked);
    FakeServices desktop;
    const platform::FolderItem target = platform::FolderItem::inAppFolder(QStringLiteral("doc.kq4"));
    QStringList names;
    if (existing) {
        QVERIFY(target.writeAtomically("old\r", desktop.folder.path()));
        names.push_back(QStringLiteral("doc.kq4"));
    }
    if (linked) {
        QCOMPARE(::link(QFile::encodeName(target.absolutePath()).constData(),
                        QFile::encodeName(desktop.path(QStringLiteral("other.kq4"))).constData()),
                 0);
        names.push_back(QStringLiteral("other.kq4"));
    }
    // With no earlier file, contents gives "(missing)", so a failed first save must not create the
    // file.
    const QByteArray before = existing ? QByteArray("old\r") : QByteArray("(missing)");

    // With the default sync the failing sync makes the write report failure.
    QCOMPARE(onFailingSync([&] { return target.writeAtomically("new\r", desktop.folder.path()) ? 1 : 0; }), 0);
    QCOMPARE(contents(target.absolutePath()), before);
    QCOMPARE(filesIn(desktop.folder.path()), names);

    using Sync = platform::FolderItem::Sync;
    // With Sync::No the failing sync is never reached, so the write succeeds.
    QCOMPARE(onFailingSync([&] { return target.writeAtomically("new\r", desktop.folder.path(), Sync::No) ? 1 : 0; }),
             1);
    QCOMPARE(contents(target.absolutePath()), QByteArray("new\r"));
    names.push_back(QStringLiteral("doc.kq4"));
    // filesIn sorts by name, and doc.kq4 is already in the list when it existed before.
    names.removeDuplicates();
    names.sort();
    QCOMPARE(filesIn(desktop.folder.path()), names);
}

// A write in place whose file cannot be cut to its length, nor then put back
// as it was, leaves the old content in its copy and names it.
void TestPlatform::writeNotUndoneLeavesTheCopy()
{
    FakeServices desktop;
    const platform::FolderItem target = platform::FolderItem::inAppFolder(QStringLiteral("doc.kq4"));
    const QByteArray old("old and longer\r");
    QVERIFY(target.writeAtomically(old, desktop.folder.path()));
    // A second name makes the save write in place, which needs the file cut to the shorter new
    // length.
    QCOMPARE(::link(QFile::encodeName(target.absolutePath()).constData(),
                    QFile::encodeName(desktop.path(QStringLiteral("other.kq4"))).constData()),
             0);
    // The kept copy is named beside the document, with the same name plus a fixed suffix.
    const QByteArray copy = QFile::encodeName(target.absolutePath()) + ".zellaro-before-save";

    // With truncation failing, the write must report CopyKept and give the copy's path in its
    // result.
    const int kept = onFailingTruncate([&] {
        const platform::FileWriter::Result written = target.writeAtomically("new\r", desktop.folder.path());
        return written.outcome == platform::FileWriter::Outcome::CopyKept && written.copy == copy ? 1 : 0;
    });
    QCOMPARE(kept, 1);
    // The copy holds the whole old content.
    QCOMPARE(contents(QFile::decodeName(copy)), old);
    // keptCopy finds that copy again after the write has returned.
    QCOMPARE(target.keptCopy(desktop.folder.path()), std::optional(QFile::decodeName(copy)));
}

namespace {

// Two accounts and a group they share, none of them the test's own.
constexpr uid_t kOwner = 65533;
constexpr uid_t kSaver = 65534;
constexpr gid_t kSaverGroup = 65534;
constexpr gid_t kShared = 65533;

using fixture::createFile;
using fixture::setAccess;

// An overload for raw byte paths, decoded before the file is opened.
QByteArray contents(const QByteArray &path)
{
    return contents(QFile::decodeName(path));
}

// A third account, in the shared group and nothing else.
constexpr uid_t kMember = 65532;


} // namespace

void TestPlatform::writeKeepsTheFileAsItWas_data()
{
    // Rows give the saving account (0 for root), the folder's group and mode, the file's owner,
    // group and mode, whether it has a second name, and its old content.
    QTest::addColumn<uint>("saver");
    QTest::addColumn<uint>("folderGroup");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QByteArray>("old");
    const QByteArray old("old\r");
    QTest::newRow("another's file, shared group") << uint(kSaver) << uint(kShared) << 0775 << uint(kOwner)
                                                  << uint(kShared) << 0664 << false << old;
    // Root saving another account's file must still leave the owner and group as they were.
    QTest::newRow("another's file, saved by root") << 0u << 0u << 0755 << uint(kOwner) << uint(kShared) << 0640
                                                   << false << old;
    QTest::newRow("own file, shared group") << uint(kSaver) << uint(kShared) << 0775 << uint(kSaver)
                                            << uint(kShared) << 0660 << false << old;
    // Mode 02775 carries the set-group-id bit, which the mode check below must find still set.
    QTest::newRow("own file, set-group-id") << uint(kSaver) << uint(kShared) << 0775 << uint(kSaver)
                                            << uint(kShared) << 02775 << false << old;
    // The folder is root's, with group root and mode 0755, so the saver cannot create entries in
    // it and only the file itself is writable through the shared group.
    QTest::newRow("another's file, folder read-only") << uint(kSaver) << 0u << 0755 << uint(kOwner)
                                                      << uint(kShared) << 0664 << false << old;
    QTest::newRow("own file, folder read-only") << uint(kSaver) << 0u << 0755 << uint(kSaver)
                                                << uint(kSaverGroup) << 0644 << false << old;
    QTest::newRow("two names") << uint(kSaver) << uint(kShared) << 0775 << uint(kSaver) << uint(kSaverGroup) << 0644
                               << true << old;
    QTest::newRow("two names, saved by root") << 0u << 0u << 0755 << uint(kOwner) << uint(kShared) << 0664 << true
                                              << old;
    // Written in place, a shorter content leaves nothing of the longer one.
    QTest::newRow("two names, shorter content") << uint(kSaver) << uint(kShared) << 0775 << uint(kSaver)
                                                << uint(kSaverGroup) << 0644 << true
                                                << QByteArray("older and longer\r");
}

// Saving a document changes its content alone: owner, group, mode and every
// other name of it stay, whoever saves it, and no other file is left behind.
void TestPlatform::writeKeepsTheFileAsItWas()
{
    QFETCH(uint, saver);
    QFETCH(uint, folderGroup);
    QFETCH(int, folderMode);
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(int, mode);
    QFETCH(bool, linked);
    QFETCH(QByteArray, old);
    // Switching to other accounts and giving away files needs root.
    if (::geteuid() != 0)
        QSKIP("needs root, to act as other accounts");

    // The saver's own folder is the application's; the documents lie in a
    // folder beside it.
    FakeServices desktop;
    const QByteArray own = QFile::encodeName(desktop.folder.path());
    // The application folder belongs to the saver, so the saver can create files there.
    QVERIFY(setAccess(own, saver, saver, 0755));
    QTemporaryDir shared;
    const QByteArray folder = QFile::encodeName(shared.path());
    const QByteArray path = folder + "/shared.kq4";
    const QByteArray other = folder + "/other.kq4";
    // The documents' folder is root's, with the row's group and mode.
    QVERIFY(setAccess(folder, 0, folderGroup, mode_t(folderMode)));
    QVERIFY(createFile(path, old, owner, group, mode_t(mode)));
    if (linked)
        QCOMPARE(::link(path.constData(), other.constData()), 0);

    const auto target = platform::FolderItem::fromPath(QFile::decodeName(path));
    QVERIFY(target);
    auto save = [&] { return target->writeAtomically("new\r", desktop.folder.path()) ? 1 : 0; };
    // Root saves directly; any other saver runs through asAccount with its own group and the
    // shared group as a supplementary one.
    QCOMPARE(saver == 0 ? save() : asAccount(saver, kSaverGroup, {kShared}, save), 1);

    struct stat after {};
    QCOMPARE(::stat(path.constData(), &after), 0);
    QCOMPARE(contents(QFile::decodeName(path)), QByteArray("new\r"));
    QCOMPARE(uint(after.st_uid), owner);
    QCOMPARE(uint(after.st_gid), group);
    // Masking with 07777 keeps the permission bits together with the set-id and sticky bits.
    QCOMPARE(int(after.st_mode & 07777), mode);
    // The link count shows no name of the file was replaced by a new file.
    QCOMPARE(int(after.st_nlink), linked ? 2 : 1);
    QStringList names{QStringLiteral("shared.kq4")};
    if (linked) {
        QCOMPARE(contents(QFile::decodeName(other)), QByteArray("new\r"));
        // "other.kq4" sorts before "shared.kq4", so it is put first.
        names.prepend(QStringLiteral("other.kq4"));
    }
    QCOMPARE(filesIn(shared.path()), names);
    // The application folder is left empty: no copy remains after a successful save.
    QCOMPARE(filesIn(desktop.folder.path()), QStringList());
}

void TestPlatform::writeThroughARelativeLink_data()
{
    // Rows give whether the target has a second hard link and whether the link chain starts in
    // another folder.
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("across");
    QTest::newRow("replaced") << false << false;
    QTest::newRow("written in place") << true << false;
    // l.kq4 in one folder leads to a link in another, which names a file
    // beside itself; a file of that name beside the first link is not it.
    QTest::newRow("chain across folders, replaced") << false << true;
    QTest::newRow("chain across folders, in place") << true << true;
}

// A relative link names a file beside the link, wherever the program runs
// and wherever the chain began.
void TestPlatform::writeThroughARelativeLink()
{
    QFETCH(bool, linked);
    QFETCH(bool, across);
    FakeServices desktop;
    QTemporaryDir here;
    QTemporaryDir there;
    // The current folder becomes "here", so a relative link target resolved against it would land
    // there; the guard restores it even if a check fails.
    const QString before = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(here.path()));
    const QByteArray dir = QFile::encodeName(there.path()) + "/dir";
    const QByteArray start = QFile::encodeName(there.path()) + "/start";
    QCOMPARE(::mkdir(dir.constData(), 0755), 0);
    QCOMPARE(::mkdir(start.constData(), 0755), 0);
    // start/t.kq4 holds "decoy" so that resolving the chain against the wrong folder shows up as a
    // changed decoy.
    QVERIFY(createFile(dir + "/t.kq4", "old\r", 0, 0, 0644));
    QVERIFY(createFile(start + "/t.kq4", "decoy\r", 0, 0, 0644));
    // dir/l.kq4 points to "t.kq4" beside it, and start/l.kq4 points to "../dir/l.kq4".
    QCOMPARE(::symlink("t.kq4", (dir + "/l.kq4").constData()), 0);
    QCOMPARE(::symlink("../dir/l.kq4", (start + "/l.kq4").constData()), 0);
    if (linked)
        QCOMPARE(::link((dir + "/t.kq4").constData(), (dir + "/u.kq4").constData()), 0);

    // Starting from start/l.kq4, the chain leads to dir/l.kq4 and then dir/t.kq4; resolving
    // "t.kq4" beside the first link would reach the decoy.
    const auto target = platform::FolderItem::fromSystemPath((across ? start : dir) + "/l.kq4");
    QVERIFY(target);
    QVERIFY(target->writeAtomically("new\r", desktop.folder.path()));
    QCOMPARE(contents(dir + "/t.kq4"), QByteArray("new\r"));
    QCOMPARE(contents(start + "/t.kq4"), QByteArray("decoy\r"));
    // The link still points at t.kq4, so the save did not replace the link with a regular file.
    QCOMPARE(QFile::symLinkTarget(QFile::decodeName(dir + "/l.kq4")), QFile::decodeName(dir + "/t.kq4"));
    if (linked)
        QCOMPARE(contents(dir + "/u.kq4"), QByteArray("new\r"));
    // Nothing was created in the current folder.
    QCOMPARE(filesIn(here.path()), QStringList());
    // The starting folder holds only its link and the untouched decoy.
    QCOMPARE(filesIn(QFile::decodeName(start)), QStringList({QStringLiteral("l.kq4"), QStringLiteral("t.kq4")}));
}

// A document whose access control list gives one other account the right to
// write, and its group none, keeps that list and its extended attributes
// through a save by its owner.
void TestPlatform::saveKeepsTheAccessList()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to act as other accounts");
    FakeServices desktop;
    QTemporaryDir shared;
    const QByteArray folder = QFile::encodeName(shared.path());
    QVERIFY(setAccess(folder, 0, kShared, 0775));
    const QByteArray path = folder + "/acl.kq4";
    // The document belongs to kSaver, the account that saves it below; kOwner here is only the
    // account the access list names.
    QVERIFY(createFile(path, "old\r", kSaver, kShared, 0660));
    // Owner rw, kOwner rw, group none, mask rw and others none.
    const QByteArray list = "u::rw-,u:" + QByteArray::number(kOwner) + ":rw-,g::---,m::rw-,o::---";
    acl_t given = acl_from_text(list.constData());
    QVERIFY(given);
    const auto freeGiven = qScopeGuard([&] { acl_free(given); });
    QCOMPARE(acl_set_file(path.constData(), ACL_TYPE_ACCESS, given), 0);
    // A four-byte user attribute that must survive the save.
    QCOMPARE(::setxattr(path.constData(), "user.zellaro", "kept", 4, 0), 0);

    const auto target = platform::FolderItem::fromSystemPath(path);
    QVERIFY(target);
    // asAccount runs the save as the saver, with the shared group as a supplementary one.
    QCOMPARE(asAccount(kSaver, kSaverGroup, {kShared},
                       [&] { return target->writeAtomically("new\r", desktop.folder.path()) ? 1 : 0; }),
             1);

    QCOMPARE(contents(path), QByteArray("new\r"));
    acl_t kept = acl_get_file(path.constData(), ACL_TYPE_ACCESS);
    QVERIFY(kept);
    const auto freeKept = qScopeGuard([&] { acl_free(kept); });
    // acl_cmp gives 0 when the two lists are equal.
    QCOMPARE(acl_cmp(kept, given), 0);
    char attribute[16] = {};
    // The attribute is still there and still four bytes long.
    QCOMPARE(::getxattr(path.constData(), "user.zellaro", attribute, sizeof attribute), ssize_t(4));
    QCOMPARE(QByteArray(attribute), QByteArray("kept"));
    // The account the list names still writes it; the group's members do not read it.
    const auto opens = [&path](int flags) { return [&path, flags] {
        const int fd = ::open(path.constData(), flags);
        return fd >= 0 && ::close(fd) == 0 ? 1 : 0;
    }; };
    QCOMPARE(asAccount(kOwner, kOwner, {}, opens(O_WRONLY)), 1);
    // kMember belongs only to the shared group, whose entry grants nothing, so reading is refused.
    QCOMPARE(asAccount(kMember, kShared, {}, opens(O_RDONLY)), 0);
    // No copy or temporary file is left beside the document.
    QCOMPARE(filesIn(shared.path()), QStringList{QStringLiteral("acl.kq4")});
}

namespace {

using Stage = platform::FileWriter::Stage;

// The stage at which the saving child is killed.
Stage g_killAt = Stage::CopyKept;

// Old and new content: written in parts of a megabyte, the new content is
// shorter, so that every stage leaves the file in another state.
QByteArray oldContent()
{
    // 5 << 19 is 2621440 bytes, about 2.5 MiB of old rows.
    QByteArray bytes;
    for (int i = 0; bytes.size() < (5 << 19); ++i)
        bytes += "old row " + QByteArray::number(i) + "\r";
    return bytes;
}

QByteArray newContent()
{
    // 3 << 19 is 1572864 bytes, about 1.5 MiB, so the new content is shorter and needs a cut.
    QByteArray bytes;
    for (int i = 0; bytes.size() < (3 << 19); ++i)
        bytes += "new row " + QByteArray::number(i) + "\r";
    return bytes;
}

} // namespace

void TestPlatform::killedSaveLeavesTheOldContent_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Stage>("stage");
    // Five kill stages for each of three file kinds make fifteen rows.
    const std::pair<const char *, Stage> stages[] = {{"before the copy is named", Stage::CopyMade},
                                                     {"after the copy", Stage::CopyKept},
                                                     {"after part of the write", Stage::PartWritten},
                                                     {"before the cut", Stage::BeforeCut},
                                                     {"before the sync", Stage::BeforeSync}};
    for (const char *file : {"two names", "another's file", "read-only folder"}) {
        for (const auto &[name, stage] : stages)
            QTest::addRow("%s, %s", file, name) << QString::fromLatin1(file) << stage;
    }
}

// A save in place killed at any point leaves the whole old content in the
// document or in its kept copy, which a later look finds and whoever could
// read the document can read; a second save stops at that copy.
void TestPlatform::killedSaveLeavesTheOldContent()
{
    QFETCH(QString, file);
    QFETCH(Stage, stage);
    if (::geteuid() != 0)
        QSKIP("needs root, to act as other accounts");
    const bool linked = file == QLatin1String("two names");
    const bool another = file == QLatin1String("another's file");
    const bool readOnly = file == QLatin1String("read-only folder");

    FakeServices desktop;
    const QByteArray own = QFile::encodeName(desktop.folder.path());
    QVERIFY(setAccess(own, kSaver, kSaver, 0755));
    QTemporaryDir shared;
    const QByteArray folder = QFile::encodeName(shared.path());
    // In the read-only case the folder is root's with mode 0755, so the saver cannot make a copy
    // beside the document.
    QVERIFY(setAccess(folder, 0, readOnly ? 0 : kShared, readOnly ? 0755 : 0775));
    const QByteArray path = folder + "/shared.kq4";
    const QByteArray old = oldContent();
    const QByteArray next = newContent();
    // Another's file is kOwner's, with group kShared and mode 0660; otherwise the file is the
    // saver's own, with mode 0640.
    const mode_t mode = another ? 0660 : 0640;
    const gid_t group = another ? kShared : kSaverGroup;
    QVERIFY(createFile(path, old, another ? kOwner : kSaver, group, mode));
    if (linked)
        QCOMPARE(::link(path.constData(), (folder + "/other.kq4").constData()), 0);
    struct stat document {};
    QCOMPARE(::stat(path.constData(), &document), 0);
    // Beside the document the copy is its path plus the suffix; in the application folder it also
    // carries the device and inode numbers, such as "shared.kq4.2049-12.zellaro-before-save" for
    // device 2049 and inode 12.
    const QByteArray copy = readOnly ? own + "/shared.kq4." + QByteArray::number(quint64(document.st_dev)) + '-'
                                           + QByteArray::number(quint64(document.st_ino)) + ".zellaro-before-save"
                                     : path + ".zellaro-before-save";

    const auto target = platform::FolderItem::fromSystemPath(path);
    QVERIFY(target);
    // The global is read by the hook, which captures nothing.
    g_killAt = stage;
    const int killed = asAccount(kSaver, kSaverGroup, {kShared}, [&] {
        // The hook is installed inside the account's run and kills that process with SIGKILL on
        // reaching the chosen stage.
        platform::FileWriter::stageHook = [](Stage reached) {
            if (reached == g_killAt)
                ::raise(SIGKILL);
        };
        return target->writeAtomically(next, desktop.folder.path()) ? 1 : 0;
    });
    // -1 is what asAccount returns for a killed run.
    QCOMPARE(killed, -1);

    // Killed before the copy is named, nothing should be found under the copy's name.
    if (stage == Stage::CopyMade) {
        // A copy not yet whole never stands under the name the user is told
        // of, and does not stop the next save.
        QCOMPARE(contents(path), old);
        QVERIFY(!QFile::exists(QFile::decodeName(copy)));
        QCOMPARE(target->keptCopy(desktop.folder.path()), std::nullopt);
        const int saved = asAccount(kSaver, kSaverGroup, {kShared}, [&] {
            return target->writeAtomically(next, desktop.folder.path()) ? 1 : 0;
        });
        QCOMPARE(saved, 1);
        QCOMPARE(contents(path), next);
        QVERIFY(!QFile::exists(QFile::decodeName(copy)));
        return;
    }
    QCOMPARE(contents(copy), old);
    const QByteArray left = contents(path);
    // The document still holds the old content only when killed right after the copy, and holds
    // the new content only when killed just before the sync.
    QCOMPARE(left == old, stage == Stage::CopyKept);
    QCOMPARE(left == next, stage == Stage::BeforeSync);
    if (linked)
        QCOMPARE(contents(folder + "/other.kq4"), left);
    // The saver finds the copy by asking keptCopy.
    const int found = asAccount(kSaver, kSaverGroup, {kShared}, [&] {
        return target->keptCopy(desktop.folder.path()) == std::optional(QFile::decodeName(copy)) ? 1 : 0;
    });
    QCOMPARE(found, 1);
    struct stat kept {};
    QCOMPARE(::stat(copy.constData(), &kept), 0);
    // The copy belongs to the saver.
    QCOMPARE(kept.st_uid, kSaver);
    // Beside the document, its owner or a member of its group reads the
    // copy; away from it, where they could not reach the document, no one
    // but the user does.
    QCOMPARE(int(kept.st_mode & 07777), readOnly ? 0600 : int(mode));
    if (!readOnly)
        QCOMPARE(kept.st_gid, group);
    const auto reads = [&copy, &old] { return contents(copy) == old ? 1 : 0; };
    // The owner of another's file, or a member of the saver's group, tries to read the copy; in
    // the read-only case neither may.
    QCOMPARE(another ? asAccount(kOwner, kOwner, {kShared}, reads) : asAccount(kMember, kSaverGroup, {}, reads),
             readOnly ? 0 : 1);

    // A second save stops at the copy, names it and touches neither file.
    const int stopped = asAccount(kSaver, kSaverGroup, {kShared}, [&] {
        const platform::FileWriter::Result written = target->writeAtomically(next, desktop.folder.path());
        // The second save returns CopyInTheWay together with the path of the copy it found.
        return written.outcome == platform::FileWriter::Outcome::CopyInTheWay && written.copy == copy ? 1 : 0;
    });
    QCOMPARE(stopped, 1);
    QCOMPARE(contents(path), left);
    QCOMPARE(contents(copy), old);
}

void TestPlatform::ownFileIsNeverWrittenThrough_data()
{
    // Rows give what another account plants at the name and whether the user's save must succeed.
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("written");
    QTest::newRow("a link to the user's file") << "link" << false;
    QTest::newRow("a link to a missing file") << "dangling link" << false;
    QTest::newRow("another's file, open to all") << "another's file" << false;
    QTest::newRow("a pipe") << "pipe" << false;
    QTest::newRow("the user's file of two names") << "two names" << true;
    QTest::newRow("nothing") << "nothing" << true;
}

// In a folder its group may write, another member plants things at the name
// of one of the program's own files: the user's save never writes through
// them, and replaces the user's own file without touching its other names.
void TestPlatform::ownFileIsNeverWrittenThrough()
{
    QFETCH(QString, planted);
    QFETCH(bool, written);
    if (::geteuid() != 0)
        QSKIP("needs root, to act as other accounts");
    QTemporaryDir shared;
    QTemporaryDir privateDir;
    const QByteArray folder = QFile::encodeName(shared.path());
    const QByteArray mine = QFile::encodeName(privateDir.path());
    // The folder is the saver's with group kShared and mode 02770: group members may write there,
    // and set-group-id gives new entries the shared group.
    QVERIFY(setAccess(folder, kSaver, kShared, 02770));
    QVERIFY(setAccess(mine, kSaver, kSaverGroup, 0755));
    const QByteArray name = folder + "/zellaroprfs.txt";
    const QByteArray secret = mine + "/secret.kq4";
    // The private file is the saver's alone, the target a planted link would reach.
    QVERIFY(createFile(secret, "secret\r", kSaver, kSaverGroup, 0600));

    const QByteArray plantedBytes = planted == QLatin1String("another's file") ? "planted\r" : "";
    // kOwner, a member of the shared group, plants the thing before the save.
    const int plant = asAccount(kOwner, kOwner, {kShared}, [&] {
        if (planted == QLatin1String("link"))
            return ::symlink(secret.constData(), name.constData()) == 0 ? 1 : 0;
        if (planted == QLatin1String("dangling link"))
            return ::symlink((mine + "/missing").constData(), name.constData()) == 0 ? 1 : 0;
        if (planted == QLatin1String("pipe"))
            return ::mkfifo(name.constData(), 0666) == 0 ? 1 : 0;
        if (planted == QLatin1String("another's file")) {
            QFile file(QFile::decodeName(name));
            return file.open(QIODevice::WriteOnly) && file.write(plantedBytes) == plantedBytes.size()
                           && ::chmod(name.constData(), 0666) == 0
                       ? 1
                       : 0;
        }
        return 1;
    });
    QCOMPARE(plant, 1);
    if (planted == QLatin1String("two names")) {
        // The saver's own file gets a second name in the private folder, which must keep the old
        // content.
        QVERIFY(createFile(name, "old\r", kSaver, kShared, 0640));
        QCOMPARE(::link(name.constData(), (mine + "/also.txt").constData()), 0);
    }
    struct stat before {};
    // lstat looks at a planted link itself, not its target; "nothing" leaves existed false.
    const bool existed = ::lstat(name.constData(), &before) == 0;

    const auto target = platform::FolderItem::fromSystemPath(name);
    QVERIFY(target);
    // writeOwnFile runs as the saver, with the shared group as a supplementary one.
    const int wrote =
        asAccount(kSaver, kSaverGroup, {kShared}, [&] { return target->writeOwnFile("prefs\n") ? 1 : 0; });
    QCOMPARE(wrote, written ? 1 : 0);

    // The private file is unchanged, and the dangling link did not create its target.
    QCOMPARE(contents(secret), QByteArray("secret\r"));
    QVERIFY(!QFile::exists(QFile::decodeName(mine + "/missing")));
    struct stat after {};
    // The name exists afterwards when it existed before or the save wrote it.
    QCOMPARE(::lstat(name.constData(), &after) == 0, existed || written);
    if (written) {
        QVERIFY(S_ISREG(after.st_mode));
        QCOMPARE(contents(name), QByteArray("prefs\n"));
        // A single link shows the save put a new file at the name instead of writing through the
        // old one, so also.txt keeps "old".
        QCOMPARE(int(after.st_nlink), 1);
        // The user's alone, whatever the file was before.
        QCOMPARE(int(after.st_mode & 07777), 0600);
        QCOMPARE(after.st_uid, kSaver);
    } else {
        // An unchanged inode and mode show the planted thing was left as it was.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        if (planted == QLatin1String("another's file"))
            QCOMPARE(contents(name), plantedBytes);
    }
    if (planted == QLatin1String("two names"))
        QCOMPARE(contents(mine + "/also.txt"), QByteArray("old\r"));
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
