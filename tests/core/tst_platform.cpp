#include "platform/folderitem.h"
#include "platform/numbers.h"
#include "platform/services.h"
#include "platform/textstream.h"
#include "failingsync.h"
#include "fakeservices.h"
#include "fulldisk.h"
#include "largefile.h"
#include "otheraccount.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtTest>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(platform::FolderItem::Sync)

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
    void writeKeepsTheFileAsItWas_data();
    void writeKeepsTheFileAsItWas();
};

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

void TestPlatform::val_data()
{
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
    QTest::addColumn<double>("real");
    QTest::addColumn<int>("integer");
    QTest::newRow("truncates up") << 2.9 << 2;
    QTest::newRow("truncates toward zero") << -2.9 << -2;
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
    const QByteArrayList abc{"a", "b", "", "c"};
    QTest::newRow("cr") << QByteArray("a\rb\r\rc\r") << abc;
    QTest::newRow("lf") << QByteArray("a\nb\n\nc\n") << abc;
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n\r\nc\r\n") << abc;
    QTest::newRow("no final end") << QByteArray("a\rb\r\rc") << abc;
    // Where carriage returns end the lines, a line feed is part of a line.
    QTest::newRow("lf inside cr lines") << QByteArray("a\nx\rb\r\n\rc\r") << QByteArrayList{"a\nx", "b", "\n", "c"};
    QTest::newRow("crlf then lone cr") << QByteArray("a\r\nb\rc") << QByteArrayList{"a", "\nb", "c"};
    QTest::newRow("lone cr at the end") << QByteArray("a\nb\r") << QByteArrayList{"a\nb"};
    QTest::newRow("longest line") << QByteArray(1000, 'x') + "\r7\r" << QByteArrayList{QByteArray(1000, 'x'), "7"};
    // A line longer than the bound ends the text: no later line is read,
    // and a carriage return past it decides nothing.
    QTest::newRow("longer line") << QByteArray("1\r") + QByteArray(1001, 'x') + "\r7\r" << QByteArrayList{"1"};
    QTest::newRow("lone cr past a longer line")
        << QByteArray("a\nb\n") + QByteArray(200000, 'x') + "\r" << QByteArrayList{"a", "b"};
}

void TestPlatform::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, lines);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    platform::LineReader reader(&buffer, platform::LineReader::kAnyLines, 1000);
    for (const QByteArray &line : lines)
        QCOMPARE(reader.readLine(), line);
    // Past the end every read is an empty line.
    QCOMPARE(reader.readLine(), QByteArray());
    QCOMPARE(reader.readLine(), QByteArray());
}

void TestPlatform::readsNoFurtherThanItsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("maxLines");
    QTest::addColumn<QByteArrayList>("lines");
    constexpr qsizetype any = platform::LineReader::kAnyLines;
    const QByteArray huge(16 << 20, 'x');
    QTest::newRow("line without end") << QByteArray("1\r") + huge << any << QByteArrayList{"1"};
    QTest::newRow("long line, then more") << QByteArray("1\r") + huge + "\r7\r" << any << QByteArrayList{"1"};
    QTest::newRow("long line among line feeds") << QByteArray("a\nb\n") + huge + "\r" << any << QByteArrayList{"a", "b"};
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
    if (maxLines == platform::LineReader::kAnyLines)
        QCOMPARE(reader.readLine(), QByteArray());
    QVERIFY2(buffer.taken <= 256 * 1024, qPrintable(QStringLiteral("read %1 bytes").arg(buffer.taken)));
}

void TestPlatform::typeNames()
{
    FakeServices desktop;
    QDir(desktop.folder.path()).mkdir(QStringLiteral("sub.kq4"));
    for (const char *name : {"a.kq4", "B.KQ4", "c.txt"}) {
        QFile file(desktop.path(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto type = [](const char *name) { return platform::FolderItem::inAppFolder(QString::fromLatin1(name)).typeName(); };
    QCOMPARE(type("a.kq4"), QStringLiteral("zellaro/texture"));
    QCOMPARE(type("B.KQ4"), QStringLiteral("zellaro/texture"));
    QVERIFY(type("c.txt") != QStringLiteral("zellaro/texture"));
    QVERIFY(type("sub.kq4") != QStringLiteral("zellaro/texture"));
    QVERIFY(type("missing.kq4") != QStringLiteral("zellaro/texture"));
}

void TestPlatform::itemsByPosition()
{
    FakeServices desktop;
    for (const char *name : {"b", "a", "c"}) {
        QFile file(desktop.path(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const auto folder = platform::FolderItem::fromPath(desktop.folder.path());
    QVERIFY(folder);
    QCOMPARE(folder->items().size(), size_t(3));
    QCOMPARE(folder->item(1)->name(), QStringLiteral("a"));
    QCOMPARE(folder->item(3)->name(), QStringLiteral("c"));
    QVERIFY(!folder->item(0));
    QVERIFY(!folder->item(4));
    QVERIFY(!platform::FolderItem::fromPath(QString()));
}

// The listing sorts for itself; it must keep the order QDir gives by name,
// in which every catalogue position is counted.
void TestPlatform::itemsInNameOrder()
{
    FakeServices desktop;
    const QByteArray names[] = {"b.kq4", "B.kq4", "a", "_x", ".hidden", "10", "9", "a b", "a.b", "ab",
                                "\xc3\xa9t\xc3\xa9", "\xc3\xa4", "Z", "zz", "\xe6\x97\xa5", "\xf0\x9f\x98\x80",
                                "~", "-"};
    for (const QByteArray &name : names) {
        const QByteArray path = QFile::encodeName(desktop.folder.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY2(fd >= 0, path.constData());
        ::close(fd);
    }
    QVERIFY(QDir(desktop.folder.path()).mkdir(QStringLiteral("Folder")));
    QVERIFY(QFile::link(desktop.path(QStringLiteral("nowhere")), desktop.path(QStringLiteral("broken link"))));

    const QStringList expected = QDir(desktop.folder.path())
                                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                QDir::Name);
    QCOMPARE(expected.size(), qsizetype(std::size(names)) + 2);
    const auto folder = platform::FolderItem::fromPath(desktop.folder.path());
    QVERIFY(folder);
    QStringList listed;
    for (const platform::FolderItem &item : folder->items())
        listed.push_back(item.name());
    QCOMPARE(listed, expected);
    for (int position = 1; position <= int(expected.size()); ++position)
        QCOMPARE(folder->item(position)->name(), expected.at(position - 1));
}

// Names that are not valid UTF-8 (Latin-1 bytes, a stray byte) are listed,
// and their items reach their own files, not a file of the name as text.
void TestPlatform::itemsKeepTheirNameBytes()
{
    FakeServices desktop;
    const QByteArray folderPath = QFile::encodeName(desktop.folder.path());
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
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
    create("caf\xe9.kq4", "1\r");
    create("caf\xe8.png", png);
    QCOMPARE(::mkdir((folderPath + "/dir\xff").constData(), 0755), 0);

    const auto folder = platform::FolderItem::fromPath(desktop.folder.path());
    QVERIFY(folder);
    const std::vector<platform::FolderItem> items = folder->items();
    QCOMPARE(items.size(), size_t(3));
    const platform::FolderItem &document = items[0];
    const platform::FolderItem &picture = items[1];
    const platform::FolderItem &subfolder = items[2];
    QCOMPARE(picture.pathBytes().toLatin1(), folderPath + "/caf\xe8.png");
    QCOMPARE(document.pathBytes().toLatin1(), folderPath + "/caf\xe9.kq4");
    QCOMPARE(folder->item(2)->pathBytes(), picture.pathBytes());

    QCOMPARE(document.typeName(), QStringLiteral("zellaro/texture"));
    QCOMPARE(picture.typeName(), QStringLiteral("special/any"));
    QCOMPARE(subfolder.typeName(), QStringLiteral("folder"));
    QVERIFY(document.isFile() && subfolder.isFolder() && !subfolder.isFile());
    QFile read;
    QVERIFY(document.openForReading(read));
    QCOMPARE(read.readAll(), QByteArray("1\r"));
    read.close();
    QVERIFY(picture.openAsPicture());
    QCOMPARE(picture.openAsPicture()->size(), QSize(3, 2));

    QVERIFY(document.writeAtomically("2\r", desktop.folder.path()));
    QVERIFY(document.openForReading(read));
    QCOMPARE(read.readAll(), QByteArray("2\r"));
    read.close();
    QCOMPARE(folder->items().size(), size_t(3));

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
    const Picture picture = platform::FolderItem::inAppFolder(QStringLiteral("p.png")).openAsPicture();
    QVERIFY(picture);
    QCOMPARE(picture->size(), QSize(3, 2));

    const QByteArray fifo = desktop.path(QStringLiteral("fifo")).toLocal8Bit();
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    QVERIFY(!platform::FolderItem::inAppFolder(QStringLiteral("fifo")).openAsPicture());
    QVERIFY(!platform::FolderItem::inAppFolder(QString()).openAsPicture());
}

// A picture of every format this Qt writes and reads is offered by the
// picture Open's first filter by its extension (matched in either case, as
// the dialog matches) and read; the second filter offers every file.
void TestPlatform::pictureFiltersOfferWhatIsRead()
{
    FakeServices desktop;
    const QStringList filters = platform::QtServices::pictureFilters(QStringLiteral("Immagini"),
                                                                     QStringLiteral("Tutti i file"));
    QCOMPARE(filters.size(), 2);
    QVERIFY2(filters[0].startsWith(QStringLiteral("Immagini (*.")), qPrintable(filters[0]));
    QVERIFY(filters[0].endsWith(QLatin1Char(')')));
    QCOMPARE(filters[1], QStringLiteral("Tutti i file (*)"));
    const QString patterns = filters[0].section(QLatin1Char('('), 1).chopped(1);

    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    int tried = 0;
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
    QVERIFY(tried >= 4);
    QVERIFY(!QDir::match(patterns, QStringLiteral("texture.kq4")));
}

void TestPlatform::pathBytes()
{
    // A reference holds the file system's bytes, one character per byte.
    const auto item = platform::FolderItem::fromPath(QStringLiteral("/tmp/citt\u00e0.png"));
    QVERIFY(item);
    QCOMPARE(item->pathBytes(), QString::fromLatin1("/tmp/citt\xc3\xa0.png"));
    QCOMPARE(platform::nativePath(item->pathBytes()), QByteArray("/tmp/citt\xc3\xa0.png"));
    QCOMPARE(platform::nativePath(QString::fromLatin1("/tmp/caf\xe9")), QByteArray("/tmp/caf\xe9"));

    FakeServices desktop;
    QCOMPARE(platform::nativePath(QStringLiteral("p.png")), QFile::encodeName(desktop.path(QStringLiteral("p.png"))));
    QVERIFY(platform::nativePath(QString()).isEmpty());
    QVERIFY(platform::nativePath(QStringLiteral("/a\u0000b")).isEmpty());
}

void TestPlatform::atomicWriteReplaces_data()
{
    QTest::addColumn<platform::FolderItem::Sync>("sync");
    QTest::newRow("synced") << platform::FolderItem::Sync::ToDisk;
    QTest::newRow("not synced") << platform::FolderItem::Sync::No;
}

void TestPlatform::atomicWriteReplaces()
{
    QFETCH(platform::FolderItem::Sync, sync);
    FakeServices desktop;
    const platform::FolderItem target = platform::FolderItem::inAppFolder(QStringLiteral("doc.kq4"));
    QVERIFY(target.writeAtomically("old\r", desktop.folder.path(), sync));
    QVERIFY(target.writeAtomically("new\r", desktop.folder.path(), sync));
    QFile file(target.absolutePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new\r"));
    QCOMPARE(QDir(desktop.folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.kq4")});

    // A place that cannot hold a file reports failure.
    const platform::FolderItem impossible = target.child(QStringLiteral("inside-a-file.kq4"));
    QVERIFY(!impossible.writeAtomically("x\r", desktop.folder.path(), sync));
}

void TestPlatform::fullDiskKeepsOldFile_data()
{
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
    QVERIFY(target.writeAtomically(old, desktop.folder.path()));
    QStringList names{QStringLiteral("doc.kq4")};
    if (linked) {
        QCOMPARE(::link(QFile::encodeName(target.absolutePath()).constData(),
                        QFile::encodeName(desktop.path(QStringLiteral("other.kq4"))).constData()),
                 0);
        names.push_back(QStringLiteral("other.kq4"));
    }

    const int wrote = onFullDisk(
        100, [&] { return target.writeAtomically(QByteArray(size, 'x'), desktop.folder.path(), sync) ? 1 : 0; });
    QCOMPARE(wrote, 0);

    for (const QString &name : names)
        QCOMPARE(contents(desktop.path(name)), old);
    QCOMPARE(filesIn(desktop.folder.path()), names);
}

void TestPlatform::failedSyncKeepsOldFile_data()
{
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
    const QByteArray before = existing ? QByteArray("old\r") : QByteArray("(missing)");

    QCOMPARE(onFailingSync([&] { return target.writeAtomically("new\r", desktop.folder.path()) ? 1 : 0; }), 0);
    QCOMPARE(contents(target.absolutePath()), before);
    QCOMPARE(filesIn(desktop.folder.path()), names);

    using Sync = platform::FolderItem::Sync;
    QCOMPARE(onFailingSync([&] { return target.writeAtomically("new\r", desktop.folder.path(), Sync::No) ? 1 : 0; }),
             1);
    QCOMPARE(contents(target.absolutePath()), QByteArray("new\r"));
    names.push_back(QStringLiteral("doc.kq4"));
    names.removeDuplicates();
    names.sort();
    QCOMPARE(filesIn(desktop.folder.path()), names);
}

namespace {

// Two accounts and a group they share, none of them the test's own.
constexpr uid_t kOwner = 65533;
constexpr uid_t kSaver = 65534;
constexpr gid_t kSaverGroup = 65534;
constexpr gid_t kShared = 65533;

} // namespace

void TestPlatform::writeKeepsTheFileAsItWas_data()
{
    QTest::addColumn<uint>("saver");
    QTest::addColumn<uint>("folderGroup");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("linked");
    QTest::newRow("another's file, shared group") << uint(kSaver) << uint(kShared) << 0775 << uint(kOwner)
                                                  << uint(kShared) << 0664 << false;
    QTest::newRow("another's file, saved by root") << 0u << 0u << 0755 << uint(kOwner) << uint(kShared) << 0640
                                                   << false;
    QTest::newRow("own file, shared group") << uint(kSaver) << uint(kShared) << 0775 << uint(kSaver)
                                            << uint(kShared) << 0660 << false;
    QTest::newRow("own file, set-group-id") << uint(kSaver) << uint(kShared) << 0775 << uint(kSaver)
                                            << uint(kShared) << 02775 << false;
    QTest::newRow("another's file, folder read-only") << uint(kSaver) << 0u << 0755 << uint(kOwner)
                                                      << uint(kShared) << 0664 << false;
    QTest::newRow("own file, folder read-only") << uint(kSaver) << 0u << 0755 << uint(kSaver)
                                                << uint(kSaverGroup) << 0644 << false;
    QTest::newRow("two names") << uint(kSaver) << uint(kShared) << 0775 << uint(kSaver) << uint(kSaverGroup) << 0644
                               << true;
    QTest::newRow("two names, saved by root") << 0u << 0u << 0755 << uint(kOwner) << uint(kShared) << 0664 << true;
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
    if (::geteuid() != 0)
        QSKIP("needs root, to act as other accounts");

    // The saver's own folder is the application's; the documents lie in a
    // folder beside it.
    FakeServices desktop;
    const QByteArray own = QFile::encodeName(desktop.folder.path());
    QCOMPARE(::chmod(own.constData(), 0755), 0);
    QCOMPARE(::chown(own.constData(), saver, saver), 0);
    QTemporaryDir shared;
    const QByteArray folder = QFile::encodeName(shared.path());
    const QByteArray path = folder + "/shared.kq4";
    const QByteArray other = folder + "/other.kq4";
    QCOMPARE(::chown(folder.constData(), 0, folderGroup), 0);
    QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
    QFile created(QFile::decodeName(path));
    QVERIFY(created.open(QIODevice::WriteOnly));
    QCOMPARE(created.write("old\r"), 4);
    created.close();
    QCOMPARE(::chown(path.constData(), owner, group), 0);
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    if (linked)
        QCOMPARE(::link(path.constData(), other.constData()), 0);

    const auto target = platform::FolderItem::fromPath(QFile::decodeName(path));
    QVERIFY(target);
    auto save = [&] { return target->writeAtomically("new\r", desktop.folder.path()) ? 1 : 0; };
    QCOMPARE(saver == 0 ? save() : asAccount(saver, kSaverGroup, {kShared}, save), 1);

    struct stat after {};
    QCOMPARE(::stat(path.constData(), &after), 0);
    QCOMPARE(contents(QFile::decodeName(path)), QByteArray("new\r"));
    QCOMPARE(uint(after.st_uid), owner);
    QCOMPARE(uint(after.st_gid), group);
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(int(after.st_nlink), linked ? 2 : 1);
    QStringList names{QStringLiteral("shared.kq4")};
    if (linked) {
        QCOMPARE(contents(QFile::decodeName(other)), QByteArray("new\r"));
        names.prepend(QStringLiteral("other.kq4"));
    }
    QCOMPARE(filesIn(shared.path()), names);
    QCOMPARE(filesIn(desktop.folder.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
