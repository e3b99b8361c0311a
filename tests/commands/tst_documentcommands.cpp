/*
 * Drives the File and Edit menu commands that open, save, export, start afresh and undo a texture
 * document, each time through CommandsFixture's menu lookup on a program started anew for the
 * test. The fixture's services play the desktop: paths queued in openPaths, savePaths and
 * exportTargets answer the next dialog in turn, while saveRequests, exportProposals, openFolders,
 * messages, beeps and exportTitles record what the program asked and said. Each test opens a
 * document, changes the global Globali state through the commands, and checks the row list, the
 * rendered picture, the texture window's title and the files on disk. Helpers for locked folders,
 * full disks, failing syncs, bind mounts and child processes make the failures that the save and
 * export paths must report.
 */
#include "bindmount.h"
#include "commandsfixture.h"
#include "failingsync.h"
#include "fulldisk.h"
#include "readonlyfolder.h"
#include "unreadablefile.h"

#include "catalogue/browser.h"
#include "editor/controls.h"
#include "core/renderer.h"
#include "core/undo.h"

#include <QDir>
#include <csignal>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// Three rows of 50, 60 and 70 pixels: with 48-pixel tiles the texture renders at 144 by 50 + 60 +
// 70 = 180, the size every title check on this document uses.
const QList<int> kThreeRows = {50, 60, 70};

// A file with these bytes that the user may not write, in a folder that
// takes no new file, for as long as locked lives.
bool lockedFile(const QString &path, const QByteArray &bytes, std::optional<ReadOnlyFolder> &locked)
{
    // The folder is made and the file written before the folder is locked, because once
    // ReadOnlyFolder is active no new file can be created there.
    const QString folder = QFileInfo(path).path();
    // Any failed step returns false before locked is filled, so a caller's locked stays empty and
    // nothing needs undoing.
    if (!QDir().mkpath(folder) || !CommandsFixture::writeFile(path, bytes)
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther))
        return false;
    // The lock lasts as long as the caller's optional: it ends when the optional is reset or
    // leaves its scope.
    locked.emplace(folder);
    return locked->active();
}

} // namespace

// The commands of the File and Edit menus that load, store, replace, export
// and restore the document, chosen through their menu items.
class TestDocumentCommands : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a freshly started program, an empty document in control mode and a cleared
    // application folder.
    void init() { m.setUp(); }
    // Closes the catalogue window, deletes the application and removes the program's own files
    // from the application's folder, so no test sees the last one's state.
    void cleanup() { m.tearDown(); }

    void openThenSave_data();
    void openThenSave();
    void cancelledDialogsChangeNothing_data();
    void cancelledDialogsChangeNothing();
    void unopenableDocumentKeepsTheCurrent_data();
    void unopenableDocumentKeepsTheCurrent();
    void dialogsStartWhereTheDocumentIs();
    void writingOverAnOwnFileIsRefused_data();
    void writingOverAnOwnFileIsRefused();
    void fileAnOwnNameLinksToIsSaved_data();
    void fileAnOwnNameLinksToIsSaved();
    void noSnapshotIsProposedAfterTheCatalogue_data();
    void noSnapshotIsProposedAfterTheCatalogue();
    void saveReplacesAnExistingFile();
    void failedSave_data();
    void failedSave();
    void saveThatDoesNotReachTheDisk_data();
    void saveThatDoesNotReachTheDisk();
    void crashedSaveIsToldOf_data();
    void crashedSaveIsToldOf();
    void saveNotUndoneNamesTheCopy();
    void linkOfAnotherAccountIsNotFollowed_data();
    void linkOfAnotherAccountIsNotFollowed();
    void newDropsTheDocument();
    void exportTexture_data();
    void exportTexture();
    void failedExport_data();
    void failedExport();
    void exportOnAFullDisk();
    void undoRestoresTheSnapshot_data();
    void undoRestoresTheSnapshot();
    void undoAfterOpenGivesBackTheEarlierDocument();
    void undoWithoutItsFileKeepsTheDocument();

private:
    CommandsFixture m;
};

// Each row gives the file to open, the document name expected after Open, the file to save to and
// the name expected after Save; the names drop only the last extension.
void TestDocumentCommands::openThenSave_data()
{
    QTest::addColumn<QString>("openFile");
    QTest::addColumn<QString>("openedName");
    QTest::addColumn<QString>("saveFile");
    QTest::addColumn<QString>("savedName");
    // A plain case where the name is the file name without ".kq4".
    QTest::newRow("plain names") << "Bricks.kq4"
                                 << "Bricks"
                                 << "Copy.kq4"
                                 << "Copy";
    // Only the final ".kq4" goes: "muro di mattoni.v2.kq4" becomes "muro di mattoni.v2", keeping
    // the blanks and the inner dot.
    QTest::newRow("blanks and dots") << "muro di mattoni.v2.kq4"
                                     << "muro di mattoni.v2"
                                     << "pavimento.old.kq4"
                                     << "pavimento.old";
    // A file whose extension is not ".kq4" still opens as a texture, and its name loses that
    // extension all the same.
    QTest::newRow("other extensions") << "floor.txt"
                                      << "floor"
                                      << "floor-2.doc"
                                      << "floor-2";
}

void TestDocumentCommands::openThenSave()
{
    QFETCH(QString, openFile);
    QFETCH(QString, openedName);
    QFETCH(QString, saveFile);
    QFETCH(QString, savedName);

    // Open and Save leave the undo flags alone.
    Globali::undoactive = true;
    // Both undo flags get values that Open and Save must not touch; they are checked again once
    // the save is done.
    Globali::lastlist = 1;
    // Two rows of 30 and 40 render at 144 by 30 + 40 = 70, the size checked on the picture and in
    // the title.
    const QByteArray original = textureDocument({30, 40});
    QVERIFY(m.openThroughMenu(openFile, original));
    // The open dialog is asked for the texture type, whatever extension the queued file has.
    QCOMPARE(m.services.openTypes, QStringList{"zellaro/texture"});
    QCOMPARE(Globali::nometexture, openedName);
    QCOMPARE(CommandsFixture::rowLines(), (QStringList{"30 pixels/mm.", "40 pixels/mm."}));
    // Opening leaves no row selected.
    QCOMPARE(Globali::rowList().selectedIndex(), -1);
    QVERIFY(fintexture().isVisible());
    QCOMPARE(fintexture().windowTitle(), CommandsFixture::title(openedName, 144, 70));
    QVERIFY(Globali::disegno);
    QCOMPARE(Globali::disegno->size(), QSize(144, 70));

    // Queued before the command, so the save dialog answers with this path.
    m.services.savePaths.push_back(m.appFile(saveFile));
    QVERIFY(CommandsFixture::choose("FileSave"));
    // The dialog proposes the opened name with ".kq4" in the application's folder, so "floor.txt"
    // gives a proposal of "floor.kq4" and not the file it came from.
    QCOMPARE(m.services.saveRequests, QStringList{"zellaro/texture|" + m.appFile(openedName + ".kq4")});
    // Saving an unchanged document writes back the very bytes that were opened.
    QCOMPARE(fixture::fileContents(m.appFile(saveFile)), original);
    QCOMPARE(Globali::nometexture, savedName);
    QCOMPARE(fintexture().windowTitle(), CommandsFixture::title(savedName, 144, 70));
    QVERIFY(Globali::undoactive);
    QCOMPARE(Globali::lastlist, 1);
    QVERIFY(m.services.messages.isEmpty());
}

void TestDocumentCommands::cancelledDialogsChangeNothing_data()
{
    // Each row names a command whose dialog gets no queued answer.
    QTest::addColumn<QString>("command");
    QTest::newRow("open") << "FileOpen";
    QTest::newRow("save") << "FileSave";
}

void TestDocumentCommands::cancelledDialogsChangeNothing()
{
    QFETCH(QString, command);
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    // A selection is made so that a cancelled command can be seen to keep it.
    start().ListBox1->setSelectedIndex(1);
    // The picture's pointer is kept so that the check after the command can tell it was not
    // rendered anew, not just that it looks the same.
    const Picture rendered = Globali::disegno;
    const std::vector<Globali::Row> rows = Globali::dati;
    // A listing of the application's folder, so that a cancelled save can be seen to write no
    // file.
    const QStringList files = QDir(m.services.folder.path()).entryList(QDir::Files);

    // No answer queued: the dialog is cancelled.
    QVERIFY(CommandsFixture::choose(command.toLatin1().constData()));
    QCOMPARE(Globali::nometexture, QStringLiteral("Bricks"));
    QCOMPARE(CommandsFixture::rowLines(), (QStringList{"50 pixels/mm.", "60 pixels/mm.", "70 pixels/mm."}));
    QCOMPARE(Globali::rowList().selectedIndex(), 1);
    QVERIFY(Globali::dati == rows);
    // The same object, so a cancelled dialog triggers no new render.
    QCOMPARE(Globali::disegno.get(), rendered.get());
    QCOMPARE(fintexture().windowTitle(), CommandsFixture::title("Bricks", 144, 180));
    QCOMPARE(QDir(m.services.folder.path()).entryList(QDir::Files), files);
    QVERIFY(m.services.messages.isEmpty());
}

void TestDocumentCommands::unopenableDocumentKeepsTheCurrent_data()
{
    // Kind picks how the file fails: it does not exist, it is a folder, or it cannot be read;
    // lingua picks the language of the message.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("message");
    // Lingua 1 gives the English message, 2 the Italian one; the file is named in it by its file
    // name only.
    QTest::newRow("missing, English") << "missing" << 1 << "The texture \"Wall.kq4\" could not be opened.";
    QTest::newRow("missing, Italian") << "missing" << 2 << "Impossibile aprire la texture \"Wall.kq4\".";
    QTest::newRow("a folder") << "folder" << 1 << "The texture \"Wall.kq4\" could not be opened.";
    QTest::newRow("mode 000") << "unreadable" << 2 << "Impossibile aprire la texture \"Wall.kq4\".";
}

// File > Open of a file that cannot be read says so, and the texture being
// edited stays as it was.
void TestDocumentCommands::unopenableDocumentKeepsTheCurrent()
{
    QFETCH(QString, kind);
    QFETCH(int, lingua);
    QFETCH(QString, message);

    // The document that must survive the failed open: three rows, 144 by 180.
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    start().ListBox1->setSelectedIndex(1);
    const Picture rendered = Globali::disegno;
    const std::vector<Globali::Row> rows = Globali::dati;
    Globali::lingua = lingua;

    // The unopenable file lies outside the application's folder, so a changed folder would show in
    // the next Save's proposal.
    QTemporaryDir elsewhere;
    const QString wall = elsewhere.filePath(QStringLiteral("Wall.kq4"));
    // For the "folder" case a directory takes the file's name.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(wall));
    // For the unreadable case a real texture is written first, so only its permissions keep it
    // from opening.
    if (kind == QLatin1String("unreadable"))
        QVERIFY(CommandsFixture::writeFile(wall, textureDocument({45})));
    std::optional<UnreadableFile> unreadable;
    if (kind == QLatin1String("unreadable")) {
        unreadable.emplace(wall);
        // A system that cannot take the read permission away would let the open succeed, so the
        // test stops here.
        QVERIFY(unreadable->active());
    }
    m.services.openPaths.push_back(wall);
    QVERIFY(CommandsFixture::choose("FileOpen"));
    // The file's permissions come back as soon as the command has run, before the temporary folder
    // is removed.
    unreadable.reset();

    QCOMPARE(m.services.messages, QStringList{message});
    QCOMPARE(Globali::nometexture, QStringLiteral("Bricks"));
    QCOMPARE(CommandsFixture::rowLines(), (QStringList{"50 pixels/mm.", "60 pixels/mm.", "70 pixels/mm."}));
    QCOMPARE(Globali::rowList().selectedIndex(), 1);
    QVERIFY(Globali::dati == rows);
    QCOMPARE(Globali::disegno.get(), rendered.get());
    QVERIFY(fintexture().isVisible());
    QCOMPARE(fintexture().windowTitle(), CommandsFixture::title("Bricks", 144, 180));
    // Nor does the folder count as used.
    m.services.messages.clear();
    // Save still proposes the Bricks name in the application's folder: the folder of the failed
    // file was not taken as the document's folder.
    QVERIFY(CommandsFixture::choose("FileSave"));
    QCOMPARE(m.services.saveRequests, QStringList{"zellaro/texture|" + m.appFile("Bricks.kq4")});
}

// Save and Export propose the document's name in its own folder, a new
// document the untitled name in the folder last used, and Open starts in
// that folder.
void TestDocumentCommands::dialogsStartWhereTheDocumentIs()
{
    QTemporaryDir documents;
    QTemporaryDir other;
    // Runs Save, Export and Open with nothing queued, so each dialog is cancelled and only records
    // its proposal; the three records are cleared first and then joined in that order.
    const auto proposals = [this] {
        m.services.saveRequests.clear();
        m.services.exportProposals.clear();
        m.services.openFolders.clear();
        CommandsFixture::choose("FileSave");
        CommandsFixture::choose("FileImportfolder");
        CommandsFixture::choose("FileOpen");
        return m.services.saveRequests + m.services.exportProposals + m.services.openFolders;
    };
    // An empty document offers no Save, so a row is added first; with no folder used yet the
    // proposals are bare names and Open's folder is empty.
    QVERIFY(CommandsFixture::choose("TextureAddRow"));
    QCOMPARE(proposals(), (QStringList{"zellaro/texture|Texture.kq4", "Texture.png", QString()}));

    const QString bricks = documents.filePath(QStringLiteral("muro.v2.kq4"));
    QVERIFY(CommandsFixture::writeFile(bricks, textureDocument(kThreeRows)));
    m.services.openPaths.push_back(bricks);
    QVERIFY(CommandsFixture::choose("FileOpen"));
    // After an open from documents, Save and Export propose the document's own name there, with
    // ".png" for Export, and Open starts in that folder.
    QCOMPARE(proposals(), (QStringList{"zellaro/texture|" + documents.filePath("muro.v2.kq4"),
                                       documents.filePath("muro.v2.png"), documents.path()}));

    m.services.savePaths.push_back(other.filePath(QStringLiteral("Wall.kq4")));
    QVERIFY(CommandsFixture::choose("FileSave"));
    // Saving elsewhere moves all three proposals to the new folder and name.
    QCOMPARE(proposals(), (QStringList{"zellaro/texture|" + other.filePath("Wall.kq4"), other.filePath("Wall.png"),
                                       other.path()}));

    // New forgets the name but keeps the folder last used: the untitled "Texture" is proposed in
    // other.
    QVERIFY(CommandsFixture::choose("FileNew"));
    QVERIFY(CommandsFixture::choose("TextureAddRow"));
    QCOMPARE(proposals(), (QStringList{"zellaro/texture|" + other.filePath("Texture.kq4"),
                                       other.filePath("Texture.png"), other.path()}));

    // An entry opened in the catalogue belongs to the catalogue's folder; the
    // catalogue is no folder the user opened from.
    QVERIFY(CommandsFixture::writeFile(m.appFile(QStringLiteral("Browser/Tiles.kq4")), textureDocument({45})));
    // The catalogue lists the files in the application's Browser folder; the one just written is
    // picked in its second well.
    QVERIFY(CommandsFixture::choose("TextureBrowser"));
    QWidget *well = browser().iwell[1];
    QVERIFY(well);
    QTest::mouseClick(well, Qt::LeftButton, {}, well->rect().center());
    QCOMPARE(Globali::nometexture, QStringLiteral("Tiles"));
    QVERIFY(browser().but_app);
    // Back in control mode with the catalogue's entry as the document.
    browser().but_app->click();
    QVERIFY(Globali::controllo);
    // Save and Export propose the entry's own place in the catalogue's folder, while Open stays in
    // the folder the user last used.
    QCOMPARE(proposals(), (QStringList{"zellaro/texture|" + m.appFile("Browser/Tiles.kq4"),
                                       m.appFile("Browser/Tiles.png"), other.path()}));
}

void TestDocumentCommands::writingOverAnOwnFileIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");
    // Written is the program's own file reached through the target; its bytes are compared before
    // and after.
    QTest::addColumn<QString>("written"); // the file that must stay as it was
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("message");
    // Lingua 1 gives the English refusal, 2 the Italian one.
    const QString english =
        QStringLiteral("The program keeps its own working files under this name: please choose another.");
    const QString italian =
        QStringLiteral("Il programma usa questo nome per i propri file di lavoro: sceglierne un altro.");
    QTest::newRow("save as the undo snapshot") << "FileSave" << "zellaroundo.kq4" << "zellaroundo.kq4" << 1 << english;
    QTest::newRow("save as the kept texture") << "FileSave" << "zellarotemp.kq4" << "zellarotemp.kq4" << 2 << italian;
    // "link/" is a symbolic link to the application's folder, in a folder of its own.
    QTest::newRow("through a link to the folder")
        << "FileSave" << "link/zellarotemp.kq4" << "zellarotemp.kq4" << 1 << english;
    // A link the user picks that points at the program's snapshot; " -> " holds the snapshot's
    // whole path.
    QTest::newRow("a link to the snapshot") << "FileSave" << "mine.kq4 -> zellaroundo.kq4" << "zellaroundo.kq4" << 1
                                            << english;
    // Dangling: the snapshot does not exist when the command runs, and still must not be created
    // through the link.
    QTest::newRow("a dangling link to the snapshot")
        << "FileSave" << "mine.kq4 -> zellarotemp.kq4" << "zellarotemp.kq4" << 1 << english;
    QTest::newRow("export as the undo snapshot")
        << "FileImportfolder" << "zellaroundo.kq4" << "zellaroundo.kq4" << 2 << italian;
    QTest::newRow("export through a link to the folder")
        << "FileImportfolder" << "link/zellarotemp.kq4" << "zellarotemp.kq4" << 1 << english;
    // A bind mount of the folder: no path tells it is the same folder.
    QTest::newRow("save as the kept texture through a bind mount")
        << "FileSave" << "bind/zellarotemp.kq4" << "zellarotemp.kq4" << 1 << english;
    QTest::newRow("export as the undo snapshot through a bind mount")
        << "FileImportfolder" << "bind/zellaroundo.kq4" << "zellaroundo.kq4" << 2 << italian;
    QTest::newRow("a dangling link into a bind mount")
        << "FileSave" << "mine.kq4 -> bind/zellarotemp.kq4" << "zellarotemp.kq4" << 1 << english;
    // Over the lock a later start would no longer find the running copy;
    // over the preferences the next start would read a texture as them.
    QTest::newRow("save as the lock") << "FileSave" << "zellaro.lock" << "zellaro.lock" << 1 << english;
    QTest::newRow("save as the preferences, Italian")
        << "FileSave" << "zellaroprfs.txt" << "zellaroprfs.txt" << 2 << italian;
    QTest::newRow("export as the lock, Italian") << "FileImportfolder" << "zellaro.lock" << "zellaro.lock" << 2
                                                 << italian;
    QTest::newRow("export as the preferences")
        << "FileImportfolder" << "zellaroprfs.txt" << "zellaroprfs.txt" << 1 << english;
    QTest::newRow("a link to the lock") << "FileSave" << "mine.kq4 -> zellaro.lock" << "zellaro.lock" << 1
                                        << english;
    QTest::newRow("export through a link to the preferences")
        << "FileImportfolder" << "mine.png -> zellaroprfs.txt" << "zellaroprfs.txt" << 2 << italian;
    QTest::newRow("a dangling link to the preferences")
        << "FileSave" << "mine.kq4 -> zellaroprfs.txt" << "zellaroprfs.txt" << 1 << english;
    QTest::newRow("the lock through a link to the folder")
        << "FileSave" << "link/zellaro.lock" << "zellaro.lock" << 2 << italian;
    QTest::newRow("export as the lock through a bind mount")
        << "FileImportfolder" << "bind/zellaro.lock" << "zellaro.lock" << 1 << english;
    QTest::newRow("a link into a bind mount to the preferences")
        << "FileSave" << "mine.kq4 -> bind/zellaroprfs.txt" << "zellaroprfs.txt" << 2 << italian;
    // A second name of the file shares no name with it, only its identity.
    QTest::newRow("save onto a hard link to the kept texture")
        << "FileSave" << "hard.kq4 => zellarotemp.kq4" << "zellarotemp.kq4" << 1 << english;
    QTest::newRow("export onto a hard link to the preferences, Italian")
        << "FileImportfolder" << "hard.png => zellaroprfs.txt" << "zellaroprfs.txt" << 2 << italian;
    QTest::newRow("a link to a hard link in the folder to the lock")
        << "FileSave" << "mine.kq4 -> hard.kq4 => zellaro.lock" << "zellaro.lock" << 1 << english;
    // A relative link is taken from its own folder, wherever the program runs
    // and wherever the chain began.
    QTest::newRow("a relative link in the folder to the preferences")
        << "FileSave" << "app/notes.kq4 ~> zellaroprfs.txt" << "zellaroprfs.txt" << 1 << english;
    QTest::newRow("a dangling relative link in the folder to the preferences")
        << "FileSave" << "app/notes.kq4 ~> zellaroprfs.txt" << "zellaroprfs.txt" << 2 << italian;
    QTest::newRow("export through a dangling relative link in the folder to the kept texture")
        << "FileImportfolder" << "app/notes.png ~> zellarotemp.kq4" << "zellarotemp.kq4" << 1 << english;
    // mine.kq4 lies in another folder and holds a relative path to hop.kq4 in the application's
    // folder, which holds just "zellaro.lock".
    QTest::newRow("two relative links in two folders to the lock")
        << "FileSave" << "mine.kq4 ~> hop.kq4 ~> zellaro.lock" << "zellaro.lock" << 1 << english;
    QTest::newRow("two dangling relative links in two folders to the undo snapshot")
        << "FileSave" << "mine.kq4 ~> hop.kq4 ~> zellaroundo.kq4" << "zellaroundo.kq4" << 2 << italian;
}

// Save and Export never write over the program's own files (the snapshots,
// the preferences, the lock), however the user names them, and say so.
void TestDocumentCommands::writingOverAnOwnFileIsRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QString, written);
    QFETCH(int, lingua);
    QFETCH(QString, message);

    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    // The language is set after the open so that only the refusal's message depends on it.
    Globali::lingua = lingua;
    QTemporaryDir elsewhere;
    // Run from a folder of its own, where a relative link taken from the
    // current folder leads nowhere.
    QTemporaryDir away;
    // The working folder is moved to an empty temporary one and set back by the guard, so a
    // relative link resolved from the working folder would lead nowhere and the program must
    // resolve it from the link's own folder.
    const QString current = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(current); });
    QVERIFY(QDir::setCurrent(away.path()));
    // The "link/" prefix leads here: a symbolic link in elsewhere to the application's folder.
    QVERIFY(QFile::link(m.services.folder.path(), elsewhere.filePath(QStringLiteral("link"))));
    const QString bind = elsewhere.filePath(QStringLiteral("bind"));
    // An empty folder that withBindMount later mounts the application's folder over.
    QVERIFY(QDir().mkdir(bind));
    // "link/" and "bind/" names sit in elsewhere, where the link and the mount point are; "app/"
    // names and plain ones sit in the application's folder, with the "app/" prefix cut off.
    const auto place = [&](const QString &name) {
        if (name.startsWith(QLatin1String("link/")) || name.startsWith(QLatin1String("bind/")))
            return elsewhere.filePath(name);
        return m.appFile(name.startsWith(QLatin1String("app/")) ? name.mid(4) : name);
    };
    // A target of several names is a chain: " -> " is a link holding the next
    // name's whole path, " ~> " one holding it from the link's own folder,
    // " => " a second name of the next file. Its first name lies in another
    // folder unless it begins with "app/".
    static const QRegularExpression arrow(QStringLiteral(" ([-~=]>) "));
    // Splitting on the arrows gives the names in order; the arrows are collected separately, so
    // arrows[i] joins names[i] to names[i + 1].
    const QStringList names = target.split(arrow);
    QStringList arrows;
    for (const QRegularExpressionMatch &match : arrow.globalMatch(target))
        arrows << match.captured(1);
    QStringList paths;
    for (const QString &name : names) {
        // Only the first name of a chain of several goes to elsewhere unless it starts with
        // "app/"; a single name goes through place, so "zellaroundo.kq4" is the snapshot itself in
        // the application's folder.
        const bool outside = paths.isEmpty() && names.size() > 1 && !name.startsWith(QLatin1String("app/"));
        paths << (outside ? elsewhere.filePath(name) : place(name));
    }
    // The dialog answers with the chain's first path, the name the user picked.
    const QString chosen = paths.constFirst();
    const QString snapshot = m.appFile(written);
    // A dangling link names a snapshot that is not there now.
    const bool dangling = QByteArray(QTest::currentDataTag()).contains("dangling");
    // A file that exists holds a one-row document; the dangling rows expect the file still to be
    // absent, the same reading failedSave expects for a file in a missing folder.
    const QByteArray before = dangling ? QByteArrayLiteral("(missing)") : QByteArrayLiteral("0\r");
    if (!dangling)
        QVERIFY(CommandsFixture::writeFile(snapshot, before));
    // The application's folder outlives the row.
    const auto removeLinks = qScopeGuard([&] {
        for (qsizetype i = 0; i < arrows.size(); ++i)
            QFile::remove(paths.at(i));
    });
    // From the end, so that a second name is given to a file already there.
    for (qsizetype i = arrows.size() - 1; i >= 0; --i) {
        const QString &next = paths.at(i + 1);
        // For " ~> " the link holds the next path relative to its own folder, so "app/notes.kq4 ~>
        // zellaroprfs.txt" stores just "zellaroprfs.txt"; the other arrows hold the whole path.
        const QByteArray held =
            QFile::encodeName(arrows.at(i) == QLatin1String("~>") ? QFileInfo(paths.at(i)).dir().relativeFilePath(next)
                                                                   : next);
        const QByteArray at = QFile::encodeName(paths.at(i));
        // ::link makes the second name of " => ", ::symlink the other arrows; both return 0 on
        // success.
        QCOMPARE(arrows.at(i) == QLatin1String("=>") ? ::link(held.constData(), at.constData())
                                                     : ::symlink(held.constData(), at.constData()),
                 0);
    }

    // Save takes its path from savePaths; Export takes a path with its format from exportTargets.
    if (command == QLatin1String("FileSave"))
        m.services.savePaths.push_back(chosen);
    else
        m.services.exportTargets.push_back(std::pair(chosen, QByteArray("png")));
    // What the user is told, and the document's name and title after.
    const auto outcome = [&] {
        if (!CommandsFixture::choose(command.toLatin1().constData()))
            return QStringList{QStringLiteral("(no such command)")};
        return QStringList{m.services.messages.join(QLatin1Char('\n')), Globali::nometexture,
                           fintexture().windowTitle()};
    };
    // A refusal means the one message, and the document still called Bricks with its title at 144
    // by 180.
    const QStringList refused = {message, QStringLiteral("Bricks"), CommandsFixture::title("Bricks", 144, 180)};
    // Targets without "bind/" are checked in this process.
    if (!target.contains(QLatin1String("bind/"))) {
        QCOMPARE(outcome(), refused);
    } else {
        // The mount is seen only by the process that made it: the command
        // runs there.
        const int result =
            withBindMount(QFile::encodeName(m.services.folder.path()), QFile::encodeName(bind), [&] {
                const QStringList seen = outcome();
                if (seen != refused)
                    qWarning() << "instead of the refusal:" << seen;
                return seen == refused ? 0 : 1;
            });
        if (result == kNoBindMount)
            QSKIP("The system lets this test make no mount namespace or bind mount.");
        QCOMPARE(result, 0);
    }
    // Whatever the path, the program's own file keeps its bytes, or stays absent for a dangling
    // row.
    QCOMPARE(fixture::fileContents(snapshot), before);
}

void TestDocumentCommands::fileAnOwnNameLinksToIsSaved_data()
{
    // The program's own file name that the link is made under in the application's folder.
    QTest::addColumn<QString>("own");
    QTest::newRow("the preferences") << "zellaroprfs.txt";
    QTest::newRow("the kept texture") << "zellarotemp.kq4";
}

// A link at one of the program's own names in the application's folder is
// none of its files (they are never read or written through a link): the
// user's file it leads to is saved as any other.
void TestDocumentCommands::fileAnOwnNameLinksToIsSaved()
{
    QFETCH(QString, own);
    QTemporaryDir documents;
    const QString target = documents.filePath(QStringLiteral("Wall.kq4"));
    QVERIFY(CommandsFixture::writeFile(target, textureDocument({10})));
    // The link sits at the program's own name and points at the user's Wall.kq4 in another folder.
    QVERIFY(QFile::link(target, m.appFile(own)));
    const QByteArray current = textureDocument(kThreeRows);
    // Opened after the link is made, so the program already meets it when the document is loaded.
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), current));

    m.services.savePaths.push_back(target);
    QVERIFY(CommandsFixture::choose("FileSave"));
    // No refusal: the target is the user's file, though a link under the program's own name also
    // leads to it.
    QCOMPARE(m.services.messages, QStringList());
    QCOMPARE(fixture::fileContents(target), current);
    QCOMPARE(Globali::nometexture, QStringLiteral("Wall"));
}

void TestDocumentCommands::noSnapshotIsProposedAfterTheCatalogue_data()
{
    // Where Bricks.kq4 is opened from; in both cases the document comes back from the catalogue as
    // "zellarotemp".
    QTest::addColumn<bool>("fromAppFolder");
    QTest::newRow("opened from the application's folder") << true;
    QTest::newRow("opened from another folder") << false;
}

// Back from the catalogue the document is named after the snapshot it was
// kept in, in the application's folder: Save and Export propose the untitled
// name instead, in the folder last used, and Quit deletes no file the user
// saved.
void TestDocumentCommands::noSnapshotIsProposedAfterTheCatalogue()
{
    QFETCH(bool, fromAppFolder);
    QTemporaryDir documents;
    const QString folder = fromAppFolder ? m.services.folder.path() : documents.path();
    const QString bricks = QDir(folder).filePath(QStringLiteral("Bricks.kq4"));
    QVERIFY(CommandsFixture::writeFile(bricks, textureDocument(kThreeRows)));
    m.services.openPaths.push_back(bricks);
    // Opening, going to the catalogue and coming back to control leaves the document named after
    // the kept texture.
    QVERIFY(CommandsFixture::choose("FileOpen"));
    QVERIFY(CommandsFixture::choose("TextureBrowser"));
    QVERIFY(CommandsFixture::choose("TextureControl"));
    QCOMPARE(Globali::nometexture, QStringLiteral("zellarotemp"));

    const QString saved = QDir(folder).filePath(QStringLiteral("Texture.kq4"));
    m.services.savePaths.push_back(saved);
    // Export gets no queued answer and is cancelled; only its proposal is checked.
    QVERIFY(CommandsFixture::choose("FileImportfolder"));
    QVERIFY(CommandsFixture::choose("FileSave"));
    // The proposal is the untitled "Texture" in the folder Bricks came from, not the kept
    // texture's name in the application's folder.
    QCOMPARE(m.services.exportProposals, QStringList{QDir(folder).filePath("Texture.png")});
    QCOMPARE(m.services.saveRequests, QStringList{"zellaro/texture|" + saved});
    QVERIFY(m.services.messages.isEmpty());
    // Quitting must leave the file just saved as it is, even when it lies in the application's
    // folder.
    m.app->Event_Close();
    QCOMPARE(fixture::fileContents(saved), textureDocument(kThreeRows));
}

void TestDocumentCommands::saveReplacesAnExistingFile()
{
    // The earlier file is longer than the new one: nothing of it may remain.
    const QString target = m.appFile(QStringLiteral("Wall.kq4"));
    // Five rows make a longer file than the one-row document saved over it, so any tail left over
    // would show in the comparison.
    QVERIFY(CommandsFixture::writeFile(target, textureDocument({10, 20, 30, 40, 50})));
    const QByteArray current = textureDocument({45});
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), current));

    m.services.savePaths.push_back(target);
    QVERIFY(CommandsFixture::choose("FileSave"));
    QCOMPARE(fixture::fileContents(target), current);
    QCOMPARE(Globali::nometexture, QStringLiteral("Wall"));
    // A single 45-pixel row gives 144 by 45.
    QCOMPARE(fintexture().windowTitle(), CommandsFixture::title("Wall", 144, 45));
}

void TestDocumentCommands::failedSave_data()
{
    QTest::addColumn<int>("lingua");
    // Existing picks a locked file in a read-only folder instead of a folder that does not exist.
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder, English") << 1 << false << "The texture could not be saved.";
    QTest::newRow("missing folder, Italian") << 2 << false << "Impossibile registrare la texture.";
    // A file the user may not write, in a folder that takes no new file.
    QTest::newRow("existing file, Italian") << 0 << true << "Impossibile registrare la texture.";
}

void TestDocumentCommands::failedSave()
{
    QFETCH(int, lingua);
    QFETCH(bool, existing);
    QFETCH(QString, message);

    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument({45})));
    Globali::lingua = lingua;
    // Before is what must be on disk after the save: the locked file's own bytes, or absent for
    // the missing folder.
    QString target;
    QByteArray before = QByteArrayLiteral("(missing)");
    // Declared here so the lock lasts until the end of the test.
    std::optional<ReadOnlyFolder> locked;
    if (existing) {
        target = m.appFile(QStringLiteral("locked/Wall.kq4"));
        before = textureDocument({10, 20});
        QVERIFY(lockedFile(target, before, locked));
    } else {
        target = m.appFile(QStringLiteral("no such folder/Wall.kq4"));
    }

    m.services.savePaths.push_back(target);
    QVERIFY(CommandsFixture::choose("FileSave"));
    QCOMPARE(m.services.messages, QStringList{message});
    QCOMPARE(fixture::fileContents(target), before);
    // A failed save keeps the old name and title.
    QCOMPARE(Globali::nometexture, QStringLiteral("Bricks"));
    QCOMPARE(fintexture().windowTitle(), CommandsFixture::title("Bricks", 144, 45));
}

// Saving over a document when the disk fills up: the document on disk stays
// whole, the user is told, and the window keeps its name.
void TestDocumentCommands::saveThatDoesNotReachTheDisk_data()
{
    // False makes the disk fill up during the save, true makes the sync fail; either way the save
    // must not complete.
    QTest::addColumn<bool>("syncFails");
    QTest::newRow("full disk") << false;
    QTest::newRow("failing sync") << true;
}

void TestDocumentCommands::saveThatDoesNotReachTheDisk()
{
    QFETCH(bool, syncFails);
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    Globali::lingua = 1;
    const QString target = m.appFile(QStringLiteral("Wall.kq4"));
    const QByteArray before = textureDocument({10});
    QVERIFY(CommandsFixture::writeFile(target, before));
    // The limit of 150 given to onFullDisk must lie between the two sizes: the one-row file fits
    // under it and the three-row document does not.
    QVERIFY(before.size() < 150 && textureDocument(kThreeRows).size() > 150);

    m.services.savePaths.push_back(target);
    // Each failed check returns its own code, 2 for a missing command, 3 for a wrong message and 4
    // for a changed name, so the comparison with 0 tells which one failed.
    auto save = [this] {
        if (!CommandsFixture::choose("FileSave"))
            return 2;
        if (m.services.messages != QStringList{QStringLiteral("The texture could not be saved.")})
            return 3;
        return Globali::nometexture == QStringLiteral("Bricks") ? 0 : 4;
    };
    QCOMPARE(syncFails ? onFailingSync(save) : onFullDisk(150, save), 0);
    // The one-row file is still whole after the failed save.
    QCOMPARE(fixture::fileContents(target), before);
}

void TestDocumentCommands::crashedSaveIsToldOf_data()
{
    // Beside picks a file with a second name, whose copy is kept next to it, against a read-only
    // folder, whose copy goes to the application's folder.
    QTest::addColumn<bool>("beside");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("lingua");
    // Found is the message Open gives, inTheWay the one the next Save or Export gives; "%1" takes
    // the copy's path.
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("inTheWay");
    const QString englishFound = QStringLiteral(
        "A save of \"Wall.kq4\" did not finish: its content from before that save is kept at \"%1\". Neither file "
        "has been changed; compare them and keep the one you need.");
    const QString italianFound = QStringLiteral(
        "Una registrazione di \"Wall.kq4\" non si è conclusa: il contenuto precedente a quella registrazione è "
        "conservato in \"%1\". Nessuno dei due file è stato modificato; confrontarli e tenere quello che serve.");
    const QString englishInTheWay = QStringLiteral(
        "Nothing was written: a copy of this file, kept by an earlier save that did not finish, is still at \"%1\". "
        "Compare the two, keep what you need and remove the copy, then try again.");
    const QString italianInTheWay = QStringLiteral(
        "Non è stato scritto nulla: una copia di questo file, conservata da una registrazione precedente non "
        "conclusa, si trova ancora in \"%1\". Confrontare i due file, tenere ciò che serve e rimuovere la copia, "
        "poi riprovare.");
    // A file of two names is written in place, its copy beside it.
    QTest::newRow("two names, save, English") << true << "FileSave" << 1 << englishFound << englishInTheWay;
    QTest::newRow("two names, export, Italian") << true << "FileImportfolder" << 2 << italianFound
                                                << italianInTheWay;
    // A folder that took no new file during the save: the copy is in the
    // application's folder, and the next save would replace the file.
    QTest::newRow("read-only folder, save, Italian") << false << "FileSave" << 2 << italianFound << italianInTheWay;
    QTest::newRow("read-only folder, export, English") << false << "FileImportfolder" << 1 << englishFound
                                                       << englishInTheWay;
}

// A save in place killed before the file is cut to its new length leaves a
// torn document and a copy of its old content: opening the document names
// the copy and changes neither file, and the next save or export over it
// stops at the copy and says so.
void TestDocumentCommands::crashedSaveIsToldOf()
{
    QFETCH(bool, beside);
    QFETCH(QString, command);
    QFETCH(int, lingua);
    QFETCH(QString, found);
    QFETCH(QString, inTheWay);

    QTemporaryDir documents;
    const QString wall = documents.filePath(QStringLiteral("Wall.kq4"));
    const QByteArray old = textureDocument({10, 20, 30, 40, 50});
    QVERIFY(CommandsFixture::writeFile(wall, old));
    // The second name Also.kq4 makes the file one of two names, which per the data rows is written
    // in place.
    if (beside)
        QVERIFY(::link(QFile::encodeName(wall).constData(),
                       QFile::encodeName(documents.filePath(QStringLiteral("Also.kq4"))).constData())
                == 0);
    const auto document = platform::FolderItem::fromPath(wall);
    QVERIFY(document);
    // The folder given to writeAtomically and keptCopy for keeping the copy.
    const QString keep = m.services.folder.path();
    // The write runs in a child process: the stage hook raises SIGKILL just before the file is cut
    // to its new length, so the child never returns and the result must be -1; 1 or 0 would mean
    // the write ran to its end, 2 that the folder could not be locked.
    const int killed = inChildProcess([] { return true; }, [&] {
        std::optional<ReadOnlyFolder> locked;
        if (!beside && !locked.emplace(documents.path()).active())
            return 2;
        platform::FileWriter::stageHook = [](platform::FileWriter::Stage stage) {
            if (stage == platform::FileWriter::Stage::BeforeCut)
                ::raise(SIGKILL);
        };
        return document->writeAtomically(textureDocument({45}), keep) ? 1 : 0;
    });
    QCOMPARE(killed, -1);
    // The child was killed while holding the folder's lock, so the parent gives the owner back
    // full rights to the folder.
    QVERIFY(QFile::setPermissions(documents.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray torn = fixture::fileContents(wall);
    // The one-row document was written over the start of the five-row one, which was not cut, so
    // the torn file starts with the new bytes and ends with the old file's last 10.
    QVERIFY(torn.startsWith(textureDocument({45})) && torn.endsWith(old.right(10)));
    const std::optional<QString> copy = document->keptCopy(keep);
    QVERIFY(copy);
    const auto removeCopy = qScopeGuard([&] { QFile::remove(*copy); });
    // A file of two names keeps its copy beside it; otherwise the copy is in the application's
    // folder.
    QCOMPARE(QFileInfo(*copy).path(), beside ? documents.path() : keep);
    QCOMPARE(fixture::fileContents(*copy), old);

    Globali::lingua = lingua;
    m.services.openPaths.push_back(wall);
    QVERIFY(CommandsFixture::choose("FileOpen"));
    // Open loads the torn file, names the copy and changes neither file.
    QCOMPARE(m.services.messages, QStringList{found.arg(*copy)});
    QCOMPARE(Globali::nometexture, QStringLiteral("Wall"));
    // The torn file is read as its first part, the single 45-pixel row.
    QCOMPARE(CommandsFixture::rowLines(), QStringList{"45 pixels/mm."});
    QCOMPARE(fixture::fileContents(wall), torn);
    QCOMPARE(fixture::fileContents(*copy), old);

    m.services.messages.clear();
    if (command == QLatin1String("FileSave"))
        m.services.savePaths.push_back(wall);
    else
        m.services.exportTargets.push_back(std::pair(wall, QByteArray("png")));
    QVERIFY(CommandsFixture::choose(command.toLatin1().constData()));
    // With the copy still there the save or export writes nothing and names the copy.
    QCOMPARE(m.services.messages, QStringList{inTheWay.arg(*copy)});
    QCOMPARE(fixture::fileContents(wall), torn);
    QCOMPARE(fixture::fileContents(*copy), old);
    QCOMPARE(Globali::nometexture, QStringLiteral("Wall"));
}

// A save in place that fails and cannot put the old content back names the
// copy that holds it.
void TestDocumentCommands::saveNotUndoneNamesTheCopy()
{
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    Globali::lingua = 2;
    const QString target = m.appFile(QStringLiteral("Wall.kq4"));
    const QByteArray before = textureDocument({10, 20, 30, 40, 50});
    QVERIFY(CommandsFixture::writeFile(target, before));
    // The second name Also.kq4 makes the save go in place, so a failing truncation cannot be
    // worked around by writing a new file.
    QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(m.appFile("Also.kq4")).constData())
            == 0);
    // The name the copy of the old content is expected under, next to the target.
    const QString copy = target + QStringLiteral(".zellaro-before-save");
    // The application's folder serves every test of this run.
    const auto removeAll = qScopeGuard([&] {
        for (const QString &path : {target, copy, m.appFile(QStringLiteral("Also.kq4"))})
            QFile::remove(path);
    });

    m.services.savePaths.push_back(target);
    // The lambda gives 1 only if the command ran, the Italian message names the copy and the
    // document kept its name.
    const int told = onFailingTruncate([&] {
        const QStringList expected = {QStringLiteral(
            "Impossibile scrivere il file, che potrebbe essere danneggiato: il contenuto precedente alla "
            "registrazione è conservato in \"%1\".").arg(copy)};
        return CommandsFixture::choose("FileSave") && m.services.messages == expected
                       && Globali::nometexture == QStringLiteral("Bricks")
                   ? 1
                   : 0;
    });
    QCOMPARE(told, 1);
    // The copy holds the five-row content from before the save.
    QCOMPARE(fixture::fileContents(copy), before);
}

void TestDocumentCommands::linkOfAnotherAccountIsNotFollowed_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("lingua");
    QTest::addColumn<QString>("message");
    const QString english = QStringLiteral(
        "Nothing was written: \"%1\" is a link made by nobody in a folder that other accounts may change, so it is "
        "not followed. Save under the name of the file itself, or ask nobody about the link.");
    const QString italian = QStringLiteral(
        "Non è stato scritto nulla: \"%1\" è un collegamento creato da nobody in una cartella che altri account "
        "possono modificare, perciò non viene seguito. Registrare con il nome del file stesso, o chiedere a nobody "
        "del collegamento.");
    QTest::newRow("save, English") << "FileSave" << 1 << english;
    QTest::newRow("export, Italian") << "FileImportfolder" << 2 << italian;
}

// Saving or exporting onto a link that another account made in a folder
// others may write stops there, names the link and its owner, and leaves
// the file it leads to as it was.
void TestDocumentCommands::linkOfAnotherAccountIsNotFollowed()
{
    QFETCH(QString, command);
    QFETCH(int, lingua);
    QFETCH(QString, message);
    // Giving the folder and the link to other accounts needs root, so the test is skipped for
    // other users.
    if (::geteuid() != 0)
        QSKIP("needs root, to give the folder and the link to other accounts");
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    QTemporaryDir shared;
    QTemporaryDir mine;
    const QString secret = mine.filePath(QStringLiteral("Secret.kq4"));
    QVERIFY(CommandsFixture::writeFile(secret, "secret\r"));
    const QString link = shared.filePath(QStringLiteral("Wall.kq4"));
    QVERIFY(QFile::link(secret, link));
    // The folder is another account's, open to all; the link a third's.
    QCOMPARE(::chown(QFile::encodeName(shared.path()).constData(), 65533, 65533), 0);
    QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    QCOMPARE(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);

    Globali::lingua = lingua;
    if (command == QLatin1String("FileSave"))
        m.services.savePaths.push_back(link);
    else
        m.services.exportTargets.push_back(std::pair(link, QByteArray("png")));
    QVERIFY(CommandsFixture::choose(command.toLatin1().constData()));
    // The message names the link by the path the dialog gave.
    QCOMPARE(m.services.messages, QStringList{message.arg(link)});
    QCOMPARE(fixture::fileContents(secret), QByteArray("secret\r"));
    // The link itself is not replaced and still points at the secret file.
    QCOMPARE(QFile::symLinkTarget(link), secret);
    QCOMPARE(Globali::nometexture, QStringLiteral("Bricks"));
}

void TestDocumentCommands::newDropsTheDocument()
{
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    // Rotate, zoom out and a duplicate row put the view and the undo state in a changed state that
    // New must then be seen to reset.
    QVERIFY(CommandsFixture::choose("TextureRotate"));
    QVERIFY(CommandsFixture::choose("TextureZoomout"));
    start().ListBox1->setSelectedIndex(2);
    QVERIFY(CommandsFixture::choose("TextureDuplicateRow"));
    QVERIFY(Globali::undoactive);
    // After the duplicate, Undo is available and lastlist records the row it was made at.
    QCOMPARE(Globali::lastlist, 2);

    QVERIFY(CommandsFixture::choose("FileNew"));
    QCOMPARE(Globali::rowList().count(), 0);
    QCOMPARE(Globali::qdati, 0);
    QCOMPARE(Globali::nometexture, QStringLiteral("Texture"));
    QVERIFY(!Globali::disegno);
    QVERIFY(!fintexture().isVisible());
    QCOMPARE(Globali::zoom, 1);
    QVERIFY(!Globali::undoactive);
    QCOMPARE(Globali::lastlist, 0);
    // New leaves undosi set and returns to control mode.
    QVERIFY(Globali::undosi);
    QVERIFY(Globali::controllo);
    // The view stays rotated, and the snapshot file is only marked unused.
    QVERIFY(Globali::ruotato);
    // The snapshot file stays on disk, only undoactive says it is not to be used.
    QVERIFY(QFile::exists(m.appFile(QString::fromLatin1(Globali::kUndoFile))));

    // With no rows nothing can be saved, exported, undone, rotated or zoomed; each name is given
    // as the failure message.
    for (const char *name : {"FileSave", "FileImportfolder", "EditUndo", "TextureRotate", "TextureZoombest"})
        QVERIFY2(!CommandsFixture::choose(name), name);
    QVERIFY(CommandsFixture::choose("TextureAddRow"));
    // The first added row holds the fields of a new row.
    QCOMPARE(Globali::dati.at(0), Globali::newRowFields());
}

void TestDocumentCommands::exportTexture_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format");
    // Beeps counts the sounds expected: 1 only when there is nothing to export.
    QTest::addColumn<int>("beeps");
    QTest::newRow("PNG") << textureDocument({30, 40}) << "wall.png" << QByteArray("png") << 0;
    QTest::newRow("JPEG") << textureDocument({30, 40}) << "wall.jpg" << QByteArray("jpeg") << 0;
    QTest::newRow("BMP") << textureDocument({30, 40}) << "wall.bmp" << QByteArray("bmp") << 0;
    QTest::newRow("TIFF") << textureDocument({30, 40}) << "wall.tif" << QByteArray("tiff") << 0;
    // The format the dialog settled on is written, whatever the name says.
    QTest::newRow("format over a name") << textureDocument({30, 40}) << "wall.picture" << QByteArray("bmp") << 0;
    // One row of zeros: listed, but nothing to draw.
    QTest::newRow("nothing rendered") << QByteArray("0\r") << QString() << QByteArray() << 1;
}

void TestDocumentCommands::exportTexture()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QFETCH(int, beeps);

    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), document));
    if (!fileName.isEmpty())
        m.services.exportTargets.push_back(std::pair(m.appFile(fileName), format));
    QVERIFY(CommandsFixture::choose("FileImportfolder"));
    QCOMPARE(m.services.beeps, beeps);
    if (fileName.isEmpty()) {
        // No dialog was shown, so no title was recorded.
        QVERIFY(m.services.exportTitles.isEmpty());
        return;
    }
    QCOMPARE(m.services.exportTitles, QStringList{"Export texture"});
    QVERIFY(m.services.messages.isEmpty());
    QImageReader reader(m.appFile(fileName));
    // The reader looks at the bytes, not the extension, which is what the "format over a name" row
    // needs.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), format);
    const QImage written = reader.read();
    QVERIFY(Globali::disegno);
    // The image has the size of the rendered picture.
    QCOMPARE(written.size(), Globali::disegno->size());
    // Lossless formats give back every pixel.
    if (format != "jpeg")
        QCOMPARE(written.convertToFormat(QImage::Format_RGB32), Globali::disegno->convertToFormat(QImage::Format_RGB32));
}

void TestDocumentCommands::failedExport_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // The export dialog's title follows the language too: "Export texture" for lingua 1, "Esporta
    // texture" for 2.
    QTest::newRow("missing folder, English")
        << 1 << false << "Export texture" << "The texture could not be exported.";
    QTest::newRow("missing folder, Italian")
        << 2 << false << "Esporta texture" << "Impossibile esportare la texture.";
    // A file the user may not write, in a folder that takes no new file.
    QTest::newRow("existing file") << 1 << true << "Export texture" << "The texture could not be exported.";
}

void TestDocumentCommands::failedExport()
{
    QFETCH(int, lingua);
    QFETCH(bool, existing);
    QFETCH(QString, title);
    QFETCH(QString, message);

    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument({45})));
    Globali::lingua = lingua;
    QString target = m.appFile(QStringLiteral("no such folder/wall.png"));
    QByteArray before = QByteArrayLiteral("(missing)");
    std::optional<ReadOnlyFolder> locked;
    if (existing) {
        target = m.appFile(QStringLiteral("locked/wall.png"));
        before = QByteArrayLiteral("an earlier picture");
        QVERIFY(lockedFile(target, before, locked));
    }
    m.services.exportTargets.push_back(std::pair(target, QByteArray("png")));
    QVERIFY(CommandsFixture::choose("FileImportfolder"));
    QCOMPARE(m.services.exportTitles, QStringList{title});
    QCOMPARE(m.services.messages, QStringList{message});
    QCOMPARE(fixture::fileContents(target), before);

    // Cancelled: nothing is said.
    m.services.messages.clear();
    QVERIFY(CommandsFixture::choose("FileImportfolder"));
    QVERIFY(m.services.messages.isEmpty());
    QCOMPARE(m.services.beeps, 0);
}

void TestDocumentCommands::exportOnAFullDisk()
{
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument({30, 40})));
    const QString target = m.appFile(QStringLiteral("wall.png"));
    const QByteArray before = QByteArrayLiteral("an earlier picture");
    QVERIFY(CommandsFixture::writeFile(target, before));
    m.services.exportTargets.push_back(std::pair(target, QByteArray("png")));

    // onFullDisk runs the export with a disk limit of 100; 1 means the command ran and gave only
    // the export message.
    const int told = onFullDisk(100, [this] {
        const QStringList expected = {QStringLiteral("The texture could not be exported.")};
        return CommandsFixture::choose("FileImportfolder") && m.services.messages == expected ? 1 : 0;
    });
    QCOMPARE(told, 1);
    // The earlier picture survives the failed export.
    QCOMPARE(fixture::fileContents(target), before);
}

void TestDocumentCommands::undoRestoresTheSnapshot_data()
{
    // Selected is the row selected before the edit, -1 for none.
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("edited");
    QTest::newRow("duplicate row 2") << 2 << "TextureDuplicateRow"
                                     << QStringList{"50 pixels/mm.", "60 pixels/mm.", "70 pixels/mm.",
                                                    "70 pixels/mm."};
    QTest::newRow("delete row 0") << 0 << "TextureDeleteRow"
                                  << QStringList{"60 pixels/mm.", "70 pixels/mm."};
    // With nothing selected, the new row goes at the top of the list.
    QTest::newRow("add with none selected") << -1 << "TextureAddRow"
                                            << QStringList{"200 pixels/mm.", "50 pixels/mm.", "60 pixels/mm.",
                                                           "70 pixels/mm."};
}

void TestDocumentCommands::undoRestoresTheSnapshot()
{
    QFETCH(int, selected);
    QFETCH(QString, edit);
    QFETCH(QStringList, edited);

    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    const std::vector<Globali::Row> rows = Globali::dati;
    const std::vector<Globali::RowRefs> refs = Globali::fmappa;
    // Right after an open there is nothing to undo, so the command is not available.
    QVERIFY(!CommandsFixture::choose("EditUndo"));

    start().ListBox1->setSelectedIndex(selected);
    QVERIFY(CommandsFixture::choose(edit.toLatin1().constData()));
    QCOMPARE(CommandsFixture::rowLines(), edited);
    // Saving under a new name after the edit: Undo keeps that name.
    m.services.savePaths.push_back(m.appFile(QStringLiteral("Renamed.kq4")));
    QVERIFY(CommandsFixture::choose("FileSave"));
    // Whatever is selected now, Undo selects the row of the snapshot again.
    start().ListBox1->setSelectedIndex(0);
    const Picture before = Globali::disegno;

    QVERIFY(CommandsFixture::choose("EditUndo"));
    QCOMPARE(CommandsFixture::rowLines(), (QStringList{"50 pixels/mm.", "60 pixels/mm.", "70 pixels/mm."}));
    QVERIFY(Globali::dati == rows);
    QVERIFY(Globali::fmappa == refs);
    // The first tile of row 0 again shows built-in texture 5, as the reference restored from the
    // snapshot says.
    QCOMPARE(Globali::mappa.at(0)[2].get(), Globali::texture[5].get());
    QCOMPARE(Globali::rowList().selectedIndex(), selected);
    // The row pointer only holds a row when one was selected.
    if (selected >= 0)
        QCOMPARE(Globali::puntatore, selected);
    QCOMPARE(Globali::nometexture, QStringLiteral("Renamed"));
    // Undo renders a new picture, not the one kept before it.
    QVERIFY(Globali::disegno && Globali::disegno != before);
    QCOMPARE(fintexture().windowTitle(), CommandsFixture::title("Renamed", 144, 180));
    // The snapshot is used up: undoactive is cleared.
    QVERIFY(!Globali::undoactive);
    // The menus were refreshed at once: Undo is off before any menu is shown.
    QVERIFY(!CommandsFixture::item("EditUndo")->isEnabled());
}

void TestDocumentCommands::undoAfterOpenGivesBackTheEarlierDocument()
{
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    start().ListBox1->setSelectedIndex(1);
    // Deleting row 1 writes the snapshot of the three rows with row 1 selected.
    QVERIFY(CommandsFixture::choose("TextureDeleteRow"));
    // Opening another document leaves that snapshot in place.
    QVERIFY(m.openThroughMenu(QStringLiteral("Wall.kq4"), textureDocument({45})));

    QVERIFY(CommandsFixture::choose("EditUndo"));
    // Undo gives back the Bricks rows and selection from before the delete, while the name stays
    // Wall and the title shows 144 by 180.
    QCOMPARE(CommandsFixture::rowLines(), (QStringList{"50 pixels/mm.", "60 pixels/mm.", "70 pixels/mm."}));
    QCOMPARE(Globali::rowList().selectedIndex(), 1);
    QCOMPARE(Globali::nometexture, QStringLiteral("Wall"));
    QCOMPARE(fintexture().windowTitle(), CommandsFixture::title("Wall", 144, 180));
}

void TestDocumentCommands::undoWithoutItsFileKeepsTheDocument()
{
    QVERIFY(m.openThroughMenu(QStringLiteral("Bricks.kq4"), textureDocument(kThreeRows)));
    start().ListBox1->setSelectedIndex(1);
    QVERIFY(CommandsFixture::choose("TextureDeleteRow"));
    // The snapshot file is removed before Undo can read it.
    QVERIFY(QFile::remove(m.appFile(QString::fromLatin1(Globali::kUndoFile))));
    const Picture rendered = Globali::disegno;

    QVERIFY(CommandsFixture::choose("EditUndo"));
    // Without its file Undo changes nothing: the two rows left by the delete stay and the picture
    // is not rendered anew.
    QCOMPARE(CommandsFixture::rowLines(), (QStringList{"50 pixels/mm.", "70 pixels/mm."}));
    QCOMPARE(Globali::disegno.get(), rendered.get());
    QVERIFY(fintexture().isVisible());
    // Undo still clears undoactive and turns the command off.
    QVERIFY(!Globali::undoactive);
    QVERIFY(!CommandsFixture::item("EditUndo")->isEnabled());
}

QTEST_MAIN(TestDocumentCommands)
#include "tst_documentcommands.moc"
