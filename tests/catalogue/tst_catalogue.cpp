#include "bindmount.h"
#include "cataloguefixture.h"

#include "editor/controls.h"
#include "platform/picturecache.h"
#include "largefile.h"
#include "readonlyfolder.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fixture;

namespace {

const QString kEditHelp = QStringLiteral("Edit or delete texture from browser by clicking buttons below");
const QString kEditHelpItalian = QStringLiteral("Modifica o elimina dal catalogo la texture cliccando sui bottoni");

QString statusLine(const QString &folder, int textures)
{
    return QFileInfo(folder).absoluteFilePath() + QStringLiteral("  ***  ") + QString::number(textures) +
           QStringLiteral(" texture(s)");
}

int filledWells()
{
    int filled = 0;
    for (int j = 1; j <= 8; ++j)
        filled += browser().iwell[j]->image() ? 1 : 0;
    return filled;
}

// Leaves a copy of the entry's old content as a save that did not finish
// would: beside the entry, or in the application's folder under the entry's
// device and inode, as the writer keeps it where the entry's folder takes no
// new file. Its path.
// The link by which a save finds the entry's copy from any of its names, in
// the application's folder.
QString copyIndexOf(const Session &session, const QString &entry)
{
    struct stat info {};
    if (::stat(QFile::encodeName(session.entry(entry)).constData(), &info) != 0)
        return {};
    return session.services.path(
        QStringLiteral("%1-%2.zellaro-before-save").arg(quint64(info.st_dev)).arg(quint64(info.st_ino)));
}

// The copy as a save cut off while writing in place leaves it, with its index.
QString leaveKeptCopy(const Session &session, const QString &entry, bool beside)
{
    const QString path = session.entry(entry);
    const QString index = copyIndexOf(session, entry);
    QString copy = path + QStringLiteral(".zellaro-before-save");
    if (!beside)
        copy = session.services.path(entry + QLatin1Char('.') + QFileInfo(index).fileName());
    fixture::writeFile(copy, rowsOfHeight(2, 40));
    if (!QFile::link(copy, index))
        qWarning() << "no index made at" << index;
    return copy;
}

} // namespace

// The catalogue window's handlers over a real folder: the rescan, the wells,
// paging, the folder button and deletion.
class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mixedFolder();
    void paging_data();
    void paging();
    void wellClick_data();
    void wellClick();
    void folderButton_data();
    void folderButton();
    void deleteRemovesTheClickedEntry();
    void keptCopyIsToldOnAClick_data();
    void keptCopyIsToldOnAClick();
    void deleteWithAKeptCopy_data();
    void deleteWithAKeptCopy();
    void deletingALinkLeavesItsDocumentsCopy();
    void failedDeleteIsReported_data();
    void failedDeleteIsReported();
    void entryNamedInOtherBytes();
    void snapshotsInTheAppFolderAreNoEntries();
    void snapshotsThroughABindMountAreNoEntries();
    void snapshotNamesElsewhereAreEntries();
    void statusLineKeepsTheCount_data();
    void statusLineKeepsTheCount();
    void folderChangedFromOutside();
    void damagedEntry_data();
    void damagedEntry();
    void hugeEntryCostsItsLines();
    void listingFollowsTheFolderItems();
    void largeFolder();
    void parallelScanDrawsWhatTheDocumentShows();
    void sharedPicturesAreDecodedOnce();

private:
    std::unique_ptr<Session> m_session;
};

void TestCatalogue::init()
{
    m_session = std::make_unique<Session>();
}

void TestCatalogue::cleanup()
{
    m_session.reset();
}

void TestCatalogue::mixedFolder()
{
    // Worked thumbnail sizes: one row fitted by width with a raised border,
    // three rows fitted by height, a small row enlarged.
    fixture::writeFile(m_session->entry("1notes.txt"), "hello\r");
    fixture::writeFile(m_session->entry("2alpha.kq4"), document({row(2, 120, 162, 168, 168, 50)}));
    QVERIFY(QDir(m_session->catalogue()).mkpath("3sub/inner.kq4"));
    QVERIFY(QDir(m_session->catalogue()).mkdir("4folder.kq4"));
    std::vector<Globali::Row> tall(3, row(0, 300, 150, 150, 150, 0));
    fixture::writeFile(m_session->entry("5beta.kq4"), document(tall));
    fixture::writeFile(m_session->entry("6gamma.kq4"), document({row(0, 10, 14, 14, 14, 0)}));
    m_session->openDocument(rowsOfHeight(1, 90));
    const Picture before = fintexture().backdrop();

    start().esegui_cat();
    Browser &w = browser();

    QCOMPARE(w.testo_folder->text(), statusLine(m_session->catalogue(), 3));
    QCOMPARE(modbrowser::qbrow, 3);
    QCOMPARE(modbrowser::qitem[1], 2);
    QCOMPARE(modbrowser::qitem[2], 5);
    QCOMPARE(modbrowser::qitem[3], 6);
    QCOMPARE(w.iwell[1]->image()->size(), QSize(86, 21));
    QCOMPARE(w.iwell[2]->image()->size(), QSize(30, 60));
    QCOMPARE(w.iwell[3]->image()->size(), QSize(84, 20));
    QCOMPARE(filledWells(), 3);
    QVERIFY(!w.but_bro[0]->isEnabled());
    QVERIFY(!w.but_bro[1]->isEnabled());
    QVERIFY(!w.but_app->isEnabled());
    QVERIFY(!w.but_rem->isEnabled());

    // The document is the last entry; neither the name nor the texture
    // window changed.
    QCOMPARE(Globali::dati.at(0)[1], 10);
    QCOMPARE(Globali::nometexture, QStringLiteral("user"));
    QCOMPARE(fintexture().backdrop().get(), before.get());
}

void TestCatalogue::paging_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("presses");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("filled");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");

    QTest::newRow("empty folder") << 0 << "" << 1 << 0 << false << false;
    QTest::newRow("three") << 3 << "" << 1 << 3 << false << false;
    QTest::newRow("exactly eight") << 8 << "" << 1 << 8 << false << false;
    QTest::newRow("nine") << 9 << "" << 1 << 8 << false << true;
    QTest::newRow("nine, next") << 9 << ">" << 9 << 1 << true << false;
    QTest::newRow("nine, next, previous") << 9 << "><" << 1 << 8 << false << true;
    QTest::newRow("seventeen, next") << 17 << ">" << 9 << 8 << true << true;
    QTest::newRow("seventeen, next twice") << 17 << ">>" << 17 << 1 << true << false;
    QTest::newRow("seventeen, there and back") << 17 << ">><<" << 1 << 8 << false << true;
    QTest::newRow("seventeen, past the end") << 17 << ">>>" << 17 << 1 << true << false;
}

void TestCatalogue::paging()
{
    QFETCH(int, entries);
    QFETCH(QString, presses);
    QFETCH(int, first);
    QFETCH(int, filled);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    m_session->addEntries(entries);
    start().esegui_cat();
    Browser &w = browser();

    // A press on a disabled button does nothing.
    for (const QChar press : presses)
        click(w.but_bro[press == QLatin1Char('<') ? 0 : 1]);

    QCOMPARE(modbrowser::qpoint, first);
    QCOMPARE(filledWells(), filled);
    for (int j = 1; j <= filled; ++j)
        QCOMPARE(w.iwell[j]->image().get(), modbrowser::miniatura.at(size_t(first + j - 1)).get());
    QCOMPARE(w.but_bro[0]->isEnabled(), previous);
    QCOMPARE(w.but_bro[1]->isEnabled(), next);

    // Well 1 opens the entry it shows.
    click(w.iwell[1]);
    if (entries > 0)
        QCOMPARE(Globali::nometexture, QStringLiteral("e%1").arg(first, 2, 10, QLatin1Char('0')));
    else
        QCOMPARE(Globali::nometexture, QStringLiteral("Texture"));
    QCOMPARE(w.but_app->isEnabled(), entries > 0);
}

void TestCatalogue::wellClick_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<int>("well");
    QTest::addColumn<bool>("opens");

    QTest::newRow("English, last filled well") << 1 << 4 << true;
    QTest::newRow("Italian, last filled well") << 2 << 4 << true;
    QTest::newRow("English, first empty well") << 1 << 5 << false;
    QTest::newRow("Italian, last well") << 2 << 8 << false;
}

void TestCatalogue::wellClick()
{
    QFETCH(int, lingua);
    QFETCH(int, well);
    QFETCH(bool, opens);
    Globali::lingua = lingua;
    m_session->addEntries(4);
    start().esegui_cat();
    Browser &w = browser();
    const QString startHelp = w.sthelp->text();
    QVERIFY(!fintexture().isVisible());

    click(w.iwell[well]);

    if (!opens) {
        QCOMPARE(modbrowser::qelimina, 0);
        QCOMPARE(Globali::nometexture, QStringLiteral("Texture"));
        QVERIFY(!w.but_app->isEnabled());
        QVERIFY(!w.but_rem->isEnabled());
        QCOMPARE(w.sthelp->text(), startHelp);
        QVERIFY(!fintexture().isVisible());
        return;
    }
    QCOMPARE(modbrowser::qelimina, 4);
    QCOMPARE(Globali::nometexture, QStringLiteral("e04"));
    QCOMPARE(Globali::dati.at(0)[1], 104);
    QCOMPARE(start().ListBox1->count(), 1);
    QVERIFY(fintexture().isVisible());
    QVERIFY(fintexture().windowTitle().startsWith(QStringLiteral("e04")));
    QVERIFY(w.but_app->isEnabled());
    QVERIFY(w.but_rem->isEnabled());
    QCOMPARE(w.sthelp->text(), lingua == 1 ? kEditHelp : kEditHelpItalian);
    QVERIFY(!Globali::controllo);
}

void TestCatalogue::folderButton_data()
{
    QTest::addColumn<QString>("answer"); // none, a folder, or a plain file
    QTest::addColumn<bool>("changes");

    QTest::newRow("cancelled") << "" << false;
    QTest::newRow("another folder") << "other" << true;
    QTest::newRow("a plain file") << "plain.txt" << false;
}

void TestCatalogue::folderButton()
{
    QFETCH(QString, answer);
    QFETCH(bool, changes);
    m_session->addEntries(9);
    QDir(m_session->services.appFolder()).mkdir("other");
    fixture::writeFile(m_session->services.path("other/x.kq4"), rowsOfHeight(1, 55));
    fixture::writeFile(m_session->services.path("other/y.kq4"), rowsOfHeight(1, 56));
    fixture::writeFile(m_session->services.path("plain.txt"), "text");
    start().esegui_cat();
    Browser &w = browser();
    click(w.but_bro[1]);
    click(w.iwell[1]);
    QVERIFY(w.but_rem->isEnabled());
    // Changed since the last rescan; only a rescan shows it.
    m_session->addEntries(10);

    if (!answer.isEmpty())
        m_session->services.folders.push_back(m_session->services.path(answer));
    m_session->services.folderStarts.clear();
    click(w.but_fol);
    // The dialog starts in the catalogue folder of the moment.
    QCOMPARE(m_session->services.folderStarts, QStringList{QFileInfo(m_session->catalogue()).absoluteFilePath()});

    const QString folder = changes ? m_session->services.path(answer) : m_session->catalogue();
    QCOMPARE(modbrowser::cartpa, QFileInfo(folder).absoluteFilePath());
    QCOMPARE(modbrowser::cartella.absolutePath(), modbrowser::cartpa);
    // The status line is set only when a folder was chosen.
    QCOMPARE(w.testo_folder->text(), statusLine(folder, changes ? 2 : 9));
    QCOMPARE(modbrowser::qbrow, changes ? 2 : 10);
    QCOMPARE(modbrowser::qpoint, 1);
    QCOMPARE(modbrowser::qelimina, 0);
    QVERIFY(!w.but_app->isEnabled());
    QVERIFY(!w.but_rem->isEnabled());
    QVERIFY(!w.but_bro[0]->isEnabled());
    QCOMPARE(w.but_bro[1]->isEnabled(), !changes);
    QCOMPARE(filledWells(), changes ? 2 : 8);
}

void TestCatalogue::deleteRemovesTheClickedEntry()
{
    m_session->addEntries(3);
    fixture::writeFile(m_session->entry("notes.txt"), "keep");
    start().esegui_cat();
    Browser &w = browser();
    click(w.iwell[2]);
    click(w.but_rem);

    QCOMPARE(listing(m_session->catalogue()), QStringList({"e01.kq4", "e03.kq4", "notes.txt"}));
    QCOMPARE(Globali::nometexture, QStringLiteral("Texture"));
    QVERIFY(!fintexture().isVisible());
    QCOMPARE(modbrowser::qbrow, 2);
    QCOMPARE(modbrowser::qelimina, 0);
    QVERIFY(!w.but_app->isEnabled());
    QVERIFY(!w.but_rem->isEnabled());
    QCOMPARE(filledWells(), 2);
    QCOMPARE(w.testo_folder->text(), statusLine(m_session->catalogue(), 2));
    // The rescan left the last entry in memory.
    QCOMPARE(Globali::dati.at(0)[1], 103);
}

void TestCatalogue::keptCopyIsToldOnAClick_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<bool>("beside"); // the copy beside e02.kq4, or in the application's folder
    QTest::addColumn<int>("well");
    QTest::addColumn<QString>("message"); // empty: nothing is said

    const QString english = QStringLiteral(
        "A save of \"e02.kq4\" did not finish: its content from before that save is kept at \"%1\". Neither file "
        "has been changed; compare them and keep the one you need.");
    const QString italian = QStringLiteral(
        "Una registrazione di \"e02.kq4\" non si è conclusa: il contenuto precedente a quella registrazione è "
        "conservato in \"%1\". Nessuno dei due file è stato modificato; confrontarli e tenere quello che serve.");
    QTest::newRow("English") << 1 << true << 2 << english;
    QTest::newRow("Italian") << 2 << true << 2 << italian;
    QTest::newRow("in the application's folder, English") << 1 << false << 2 << english;
    QTest::newRow("another entry") << 1 << true << 1 << "";
}

// An entry opened by its thumbnail tells of the copy an unfinished save
// kept of it, as File > Open does, and touches neither file.
void TestCatalogue::keptCopyIsToldOnAClick()
{
    QFETCH(int, lingua);
    QFETCH(bool, beside);
    QFETCH(int, well);
    QFETCH(QString, message);
    Globali::lingua = lingua;
    m_session->addEntries(3);
    const QString copy = leaveKeptCopy(*m_session, QStringLiteral("e02.kq4"), beside);
    start().esegui_cat();
    QCOMPARE(modbrowser::qbrow, 3);

    click(browser().iwell[well]);

    QCOMPARE(m_session->services.messages, message.isEmpty() ? QStringList() : QStringList{message.arg(copy)});
    QCOMPARE(Globali::dati.at(0)[1], 100 + well);
    QCOMPARE(fixture::fileContents(copy), rowsOfHeight(2, 40));
    QCOMPARE(fixture::fileContents(m_session->entry("e02.kq4")), rowsOfHeight(1, 102));
}

void TestCatalogue::deleteWithAKeptCopy_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<bool>("beside"); // the copy beside e02.kq4, or in the application's folder
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");

    const QString english = QStringLiteral("A save of \"e02.kq4\" did not finish, and its content from before that "
                                           "save is kept at \"%1\". Delete both from the browser?");
    const QString italian =
        QStringLiteral("Una registrazione di \"e02.kq4\" non si è conclusa, e il contenuto precedente a quella "
                       "registrazione è conservato in \"%1\". Eliminarli entrambi dal catalogo?");
    QTest::newRow("English, agreed") << 1 << true << true << english;
    QTest::newRow("Italian, declined") << 2 << true << false << italian;
    // Named by the entry's device and inode, which the next file of that
    // name may well be given.
    QTest::newRow("in the application's folder, Italian, agreed") << 2 << false << true << italian;
    QTest::newRow("in the application's folder, English, declined") << 1 << false << false << english;
}

// Deleting an entry that an unfinished save kept a copy of names the copy
// first: agreed, both go, so nothing hidden stops a later store under the
// name; declined, both stay, as the copy may hold the only whole content.
void TestCatalogue::deleteWithAKeptCopy()
{
    QFETCH(int, lingua);
    QFETCH(bool, beside);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    Globali::lingua = lingua;
    m_session->addEntries(3);
    const QString index = copyIndexOf(*m_session, QStringLiteral("e02.kq4"));
    const QString copy = leaveKeptCopy(*m_session, QStringLiteral("e02.kq4"), beside);
    m_session->openDocument(rowsOfHeight(2, 90));
    start().esegui_cat();
    Browser &w = browser();
    click(w.iwell[2]);
    m_session->services.messages.clear();
    m_session->services.answers.push_back(yes);

    click(w.but_rem);

    QCOMPARE(m_session->services.questions, QStringList{question.arg(copy)});
    QVERIFY(m_session->services.messages.isEmpty());
    QCOMPARE(QFile::exists(copy), !yes);
    // The program made the index as it made the copy, so it goes with it.
    QCOMPARE(QFileInfo(index).isSymLink(), !yes);
    if (!yes) {
        QCOMPARE(fixture::fileContents(m_session->entry("e02.kq4")), rowsOfHeight(1, 102));
        QCOMPARE(Globali::nometexture, QStringLiteral("e02"));
        QVERIFY(w.but_rem->isEnabled());
        return;
    }
    QCOMPARE(listing(m_session->catalogue()), QStringList({"e01.kq4", "e03.kq4"}));
    QCOMPARE(modbrowser::qbrow, 2);
    QVERIFY(!w.but_rem->isEnabled());

    // The name is free again: the user's texture is stored under it.
    click(w.but_sav);
    winstore().ef_h->setText(QStringLiteral("e02"));
    click(winstore().but_nome[1]);
    settle();
    QVERIFY(m_session->services.messages.isEmpty());
    QCOMPARE(fixture::fileContents(m_session->entry("e02.kq4")), rowsOfHeight(2, 90));
}

// An entry that is a link to a document elsewhere goes alone: the document
// stays, and so does the copy that belongs to it.
void TestCatalogue::deletingALinkLeavesItsDocumentsCopy()
{
    QTemporaryDir elsewhere;
    const QString document = elsewhere.filePath(QStringLiteral("doc.kq4"));
    const QString copy = document + QStringLiteral(".zellaro-before-save");
    fixture::writeFile(document, rowsOfHeight(1, 77));
    fixture::writeFile(copy, rowsOfHeight(2, 40));
    QVERIFY(QFile::link(document, m_session->entry("linked.kq4")));
    start().esegui_cat();
    Browser &w = browser();
    click(w.iwell[1]);
    QCOMPARE(Globali::dati.at(0)[1], 77);

    click(w.but_rem);

    QVERIFY(m_session->services.questions.isEmpty());
    QVERIFY(listing(m_session->catalogue()).isEmpty());
    QCOMPARE(fixture::fileContents(document), rowsOfHeight(1, 77));
    QCOMPARE(fixture::fileContents(copy), rowsOfHeight(2, 40));
}

void TestCatalogue::failedDeleteIsReported_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<bool>("keptCopy"); // e02 has a copy in the application's folder, which is read-only
    QTest::addColumn<QString>("message");

    QTest::newRow("English") << 1 << false << "The texture could not be deleted from the browser.";
    QTest::newRow("Italian") << 2 << false << "Impossibile eliminare la texture dal catalogo.";
    // The user agreed to delete both, but the copy cannot go: the entry
    // stays too, rather than leave the copy hidden behind its name.
    QTest::newRow("a copy that cannot go, English")
        << 1 << true << "The texture could not be deleted from the browser.";
}

void TestCatalogue::failedDeleteIsReported()
{
    QFETCH(int, lingua);
    QFETCH(bool, keptCopy);
    QFETCH(QString, message);
    Globali::lingua = lingua;
    m_session->addEntries(3);
    const QString copy = keptCopy ? leaveKeptCopy(*m_session, QStringLiteral("e02.kq4"), false) : QString();
    start().esegui_cat();
    Browser &w = browser();
    click(w.iwell[2]);
    m_session->services.messages.clear();
    m_session->services.answers.push_back(true);
    const ReadOnlyFolder readOnly(keptCopy ? m_session->services.appFolder() : m_session->catalogue());
    if (!readOnly.active())
        QSKIP("the folder cannot be made read-only here");

    click(w.but_rem);

    QCOMPARE(m_session->services.messages, QStringList{message});
    QCOMPARE(m_session->services.questions.size(), keptCopy ? 1 : 0);
    QVERIFY(copy.isEmpty() || QFile::exists(copy));
    QCOMPARE(listing(m_session->catalogue()), QStringList({"e01.kq4", "e02.kq4", "e03.kq4"}));
    QCOMPARE(modbrowser::qbrow, 3);
    QCOMPARE(modbrowser::qelimina, 0);
    QVERIFY(!w.but_rem->isEnabled());
    QCOMPARE(w.testo_folder->text(), statusLine(m_session->catalogue(), 3));
}

// An entry whose file name is not valid UTF-8 (Latin-1 bytes) is listed,
// counted, drawn, opened and deleted like any other.
void TestCatalogue::entryNamedInOtherBytes()
{
    const QByteArray folder = QFile::encodeName(m_session->catalogue());
    const QByteArray latin = folder + "/caf\xe9.kq4";
    const auto removeIt = qScopeGuard([&] { ::unlink(latin.constData()); });
    const QByteArray bytes = rowsOfHeight(1, 120);
    const int fd = ::open(latin.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
    fixture::writeFile(m_session->entry("d.kq4"), rowsOfHeight(1, 130));

    start().esegui_cat();
    Browser &w = browser();
    QCOMPARE(modbrowser::qbrow, 2);
    QCOMPARE(w.testo_folder->text(), statusLine(m_session->catalogue(), 2));
    QCOMPARE(filledWells(), 2);

    click(w.iwell[1]);
    QCOMPARE(Globali::dati.at(0)[1], 120);
    QCOMPARE(Globali::nometexture, QStringLiteral("caf\uFFFD"));
    QVERIFY(w.but_rem->isEnabled());

    click(w.but_rem);
    QVERIFY(m_session->services.messages.isEmpty());
    QCOMPARE(::access(latin.constData(), F_OK), -1);
    QCOMPARE(listing(m_session->catalogue()), QStringList{"d.kq4"});
    QCOMPARE(modbrowser::qbrow, 1);
}

void TestCatalogue::snapshotsInTheAppFolderAreNoEntries()
{
    // The application's folder chosen as the catalogue, through a link.
    const QString link = m_session->services.path(QStringLiteral("cat/app"));
    QVERIFY(QFile::link(m_session->services.appFolder(), link));
    m_session->services.folders.push_back(link);
    fixture::writeFile(m_session->services.path(QStringLiteral("zellaroundo.kq4")), rowsOfHeight(1, 51));
    fixture::writeFile(m_session->services.path(QStringLiteral("mine.kq4")), rowsOfHeight(1, 52));
    m_session->openDocument(rowsOfHeight(2, 90));
    start().esegui_cat();
    Browser &w = browser();
    click(w.but_fol);

    // user.kq4 (opened above) and mine.kq4; not the two snapshots.
    QCOMPARE(modbrowser::qbrow, 2);
    QCOMPARE(filledWells(), 2);
    QCOMPARE(w.testo_folder->text(), statusLine(link, 2));
    QCOMPARE(Globali::dati.at(0)[1], 90);

    // A click opens an entry; deleting it deletes that entry alone.
    click(w.iwell[1]);
    QCOMPARE(Globali::nometexture, QStringLiteral("mine"));
    click(w.but_rem);
    QVERIFY(!QFile::exists(m_session->services.path(QStringLiteral("mine.kq4"))));
    QCOMPARE(modbrowser::qbrow, 1);
    QVERIFY(QFile::exists(m_session->snapshot()));
    QVERIFY(QFile::exists(m_session->services.path(QStringLiteral("zellaroundo.kq4"))));

    // The well that would have shown a snapshot stays empty and opens nothing.
    click(w.iwell[2]);
    QVERIFY(!w.but_rem->isEnabled());

    click(w.but_con);
    settle();
    QCOMPARE(start().ListBox1->count(), 2);
    QCOMPARE(Globali::dati.at(0)[1], 90);
}

// The application's folder seen at another place through a bind mount,
// which no path tells from another folder: its snapshots are no entries
// there either, to list, click or store over.
void TestCatalogue::snapshotsThroughABindMountAreNoEntries()
{
    for (const char *name : {"zellaroundo.kq4", "zellarotemp.kq4", "mine.kq4"})
        fixture::writeFile(m_session->services.path(QLatin1String(name)), rowsOfHeight(1, 51));
    QTemporaryDir elsewhere;
    const QByteArray view = QFile::encodeName(elsewhere.path());
    // The mount is seen only by the process that made it: the catalogue
    // looks there, on its own thread, as the pool's workers are not in that
    // process.
    const int wrong = withBindMount(QFile::encodeName(m_session->services.appFolder()), view, [&view] {
        const platform::FolderItem folder = *platform::FolderItem::fromSystemPath(view);
        platform::PictureCache cache;
        const modbrowser::Scan scan = modbrowser::scanFolder(folder, nullptr, cache);
        const QStringList listed(scan.names.begin(), scan.names.end());
        const bool clicks = !modbrowser::isEntry(folder.child(QStringLiteral("zellaroundo.kq4")))
                            && modbrowser::isEntry(folder.child(QStringLiteral("mine.kq4")));
        const bool stores = !modbrowser::isOwnFile(folder, QStringLiteral("zellarotemp.kq4"));
        if (listed != QStringList{QStringLiteral("mine.kq4")} || !clicks || stores) {
            qWarning() << "listed" << listed << "a snapshot clicked:" << !clicks << "stored over:" << stores;
            return 1;
        }
        return 0;
    });
    if (wrong == kNoBindMount)
        QSKIP("The system lets this test make no mount namespace or bind mount.");
    QCOMPARE(wrong, 0);
}

void TestCatalogue::snapshotNamesElsewhereAreEntries()
{
    // The application's folder holds the real snapshots; the catalogue
    // folder files of the same names, which are textures like any other.
    fixture::writeFile(m_session->services.path(QStringLiteral("zellaroundo.kq4")), rowsOfHeight(1, 51));
    fixture::writeFile(m_session->entry("other.kq4"), rowsOfHeight(1, 70));
    fixture::writeFile(m_session->entry("zellaroundo.kq4"), rowsOfHeight(1, 71));
    fixture::writeFile(m_session->entry("zellarotemp.kq4"), rowsOfHeight(1, 72));
    m_session->openDocument(rowsOfHeight(2, 90));
    start().esegui_cat();
    Browser &w = browser();

    QCOMPARE(modbrowser::qbrow, 3);
    QCOMPARE(filledWells(), 3);
    QCOMPARE(w.testo_folder->text(), statusLine(m_session->catalogue(), 3));
    const auto names = modbrowser::entryNames;
    const auto undoName = std::find(names.begin(), names.end(), QStringLiteral("zellaroundo.kq4"));
    QVERIFY(undoName != names.end());

    // A click opens it, and deleting it leaves the application's snapshot.
    click(w.iwell[int(undoName - names.begin())]);
    QCOMPARE(Globali::nometexture, QStringLiteral("zellaroundo"));
    QCOMPARE(Globali::dati.at(0)[1], 71);
    click(w.but_rem);
    QVERIFY(!QFile::exists(m_session->entry("zellaroundo.kq4")));
    QVERIFY(QFile::exists(m_session->services.path(QStringLiteral("zellaroundo.kq4"))));
    QCOMPARE(modbrowser::qbrow, 2);
}

void TestCatalogue::statusLineKeepsTheCount_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shortened");

    QTest::newRow("short") << "/home/user/Textures" << false;
    QTest::newRow("long, with blanks")
        << "/home/user/My textures/Collected over the years/Walls and floors/Stone and marble" << true;
    QTest::newRow("long, without blanks")
        << "/home/user/textures/collected_over_the_years/walls_and_floors/stone_and_marble_and_more" << true;
    QTest::newRow("one long name") << "/" + QString(120, QLatin1Char('x')) << true;
}

void TestCatalogue::statusLineKeepsTheCount()
{
    QFETCH(QString, path);
    QFETCH(bool, shortened);
    const controls::StaticText &label = *browser().testo_folder;
    const int width = label.width();
    const QString count = QStringLiteral("  ***  1234 texture(s)");

    const QString shown = fittedStatusLine(path, 1234, label.font(), width, kStatusLines);

    QVERIFY2(shown.endsWith(count), qPrintable(shown));
    QCOMPARE(shown.contains(QChar(0x2026)), shortened);
    if (!shortened)
        QCOMPARE(shown, path + count);
    // The path's two ends both show.
    QCOMPARE(shown.at(0), path.at(0));
    QCOMPARE(shown.at(shown.size() - count.size() - 1), path.back());
    const QFontMetrics metrics(label.font());
    const QRect room(0, 0, width, 1000);
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    const QRect needed = metrics.boundingRect(room, flags, shown);
    QVERIFY(needed.width() <= width);
    QVERIFY(needed.height() <= metrics.boundingRect(room, flags, QStringLiteral("x\nx")).height());
}

void TestCatalogue::folderChangedFromOutside()
{
    fixture::writeFile(m_session->entry("a.kq4"), rowsOfHeight(1, 61));
    fixture::writeFile(m_session->entry("c.kq4"), rowsOfHeight(1, 63));
    start().esegui_cat();
    Browser &w = browser();
    click(w.iwell[2]);
    QCOMPARE(Globali::nometexture, QStringLiteral("c"));

    // Position 2 now holds another file: it is neither opened nor deleted.
    fixture::writeFile(m_session->entry("b.txt"), "not a texture");
    click(w.but_rem);
    QVERIFY(QFile::exists(m_session->entry("b.txt")));
    QVERIFY(QFile::exists(m_session->entry("c.kq4")));
    QCOMPARE(modbrowser::qbrow, 2);

    // The rescan that followed found c at position 3; now that position is
    // first gone, then held by another texture document.
    QCOMPARE(modbrowser::qitem[2], 3);
    QVERIFY(QFile::remove(m_session->entry("b.txt")));
    click(w.iwell[2]);
    QCOMPARE(Globali::nometexture, QStringLiteral("Texture"));
    QVERIFY(!w.but_rem->isEnabled());

    fixture::writeFile(m_session->entry("b1.kq4"), rowsOfHeight(1, 62));
    fixture::writeFile(m_session->entry("b2.kq4"), rowsOfHeight(1, 62));
    click(w.iwell[2]);
    QCOMPARE(Globali::nometexture, QStringLiteral("Texture"));
    QVERIFY(!w.but_rem->isEnabled());
    QCOMPARE(modbrowser::qelimina, 0);
}

void TestCatalogue::damagedEntry_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("rows");

    QTest::newRow("empty file") << QByteArray() << 1;
    QTest::newRow("huge count") << QByteArray("99999999999\r") << 0;
    QTest::newRow("count at the reader's limit") << QByteArray("9999\r") << 10000;
    QTest::newRow("negative count") << QByteArray("-7\r") << 0;
    QTest::newRow("no rows") << QByteArray("-1\r") << 0;
    static const char binary[] = "\x00\xff\x13\r\n\x7f garbage\r\x00";
    QTest::newRow("binary") << QByteArray(binary, sizeof binary - 1) << 1;
    // A line no document can hold ends the file before it.
    QTest::newRow("one endless line") << QByteArray(1 << 20, '7') << 1;
    QTest::newRow("all sizes zero") << document({row(0, 0, 0, 0, 0, 0), row(0, 0, 0, 0, 0, 0)}) << 2;
    QTest::newRow("narrow tiles, no border")
        << document({row(0, 100, 10000, 1, 1, 0), row(0, 100, 1, 1, 1, 99)}) << 2;
    QTest::newRow("largest fields")
        << document({row(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX), row(-5, INT_MIN, -1, 0, 3, -99)})
        << 2;
}

void TestCatalogue::damagedEntry()
{
    QFETCH(QByteArray, content);
    QFETCH(int, rows);
    fixture::writeFile(m_session->entry("a.kq4"), rowsOfHeight(1, 61));
    fixture::writeFile(m_session->entry("b.kq4"), content);
    fixture::writeFile(m_session->entry("c.kq4"), rowsOfHeight(2, 63));

    start().esegui_cat();
    Browser &w = browser();

    // Listed in its place, so the positions and the paging stand.
    QCOMPARE(modbrowser::qbrow, 3);
    QCOMPARE(modbrowser::qitem[3], 3);
    QVERIFY(w.iwell[1]->image());
    QVERIFY(w.iwell[3]->image());
    QCOMPARE(w.iwell[2]->image().get(), modbrowser::miniatura[2].get());
    QCOMPARE(start().ListBox1->count(), 2);

    // A click still opens it.
    click(w.iwell[2]);
    QCOMPARE(Globali::nometexture, QStringLiteral("b"));
    QCOMPARE(start().ListBox1->count(), rows);
    QVERIFY(w.but_rem->isEnabled());
}

// A link to a 4 GB file among the entries: the rescan reads of it what a
// document of its rows would take, and lists it with the rows read so far.
void TestCatalogue::hugeEntryCostsItsLines()
{
    const QString huge = m_session->services.path(QStringLiteral("huge.kq4"));
    QVERIFY(largefile::makeSparseFile(huge, "2\r0\r77\r", qint64(4) << 30));
    QVERIFY(QFile::link(huge, m_session->entry("b.kq4")));
    fixture::writeFile(m_session->entry("a.kq4"), rowsOfHeight(1, 61));

    const qint64 before = largefile::bytesReadSoFar();
    start().esegui_cat();
    const qint64 read = largefile::bytesReadSoFar() - before;
    QVERIFY2(before >= 0 && read < (64 << 20), qPrintable(QStringLiteral("read %1 bytes").arg(read)));
    QCOMPARE(modbrowser::qbrow, 2);
    QCOMPARE(start().ListBox1->count(), 3);
    QCOMPARE(Globali::dati.at(0)[1], 77);
}

void TestCatalogue::listingFollowsTheFolderItems()
{
    const QString folder = m_session->catalogue();
    for (const char *name : {"b.kq4", "B.kq4", "a b.kq4", ".hidden.kq4", "10.kq4", "9.kq4", "\xc3\xa8.kq4",
                             "z.txt", "_x.KQ4"})
        fixture::writeFile(folder + "/" + QString::fromUtf8(name), "0\r");
    QVERIFY(QDir(folder).mkdir("m.kq4"));
    QVERIFY(QDir(folder).mkdir("sub"));

    const std::optional<platform::FolderItem> item = platform::FolderItem::fromPath(folder);
    QVERIFY(item);
    const std::vector<platform::FolderItem> items = item->items();
    QCOMPARE(items.size(), size_t(11));
    for (int position = 1; position <= 11; ++position)
        QCOMPARE(items[size_t(position - 1)].absolutePath(), item->item(position)->absolutePath());
    QVERIFY(!item->item(12));
    QVERIFY(item->child("z.txt").items().empty());
}

void TestCatalogue::largeFolder()
{
    // Thousands of other files around a few entries: each item is looked at
    // once, so this is quick; listing the folder again for every position
    // would take minutes.
    for (int i = 0; i < 6000; ++i)
        fixture::writeFile(m_session->entry(QStringLiteral("n%1.txt").arg(i, 4, 10, QLatin1Char('0'))), QByteArray());
    m_session->addEntries(12);
    m_session->openDocument(rowsOfHeight(1, 90));

    QElapsedTimer timer;
    timer.start();
    start().esegui_cat();
    click(browser().but_fol);
    click(browser().but_bro[1]);
    const qint64 elapsed = timer.elapsed();

    QCOMPARE(modbrowser::qbrow, 12);
    QCOMPARE(modbrowser::qpoint, 9);
    QCOMPARE(browser().testo_folder->text(), statusLine(m_session->catalogue(), 12));
    QVERIFY2(elapsed < 20000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

void TestCatalogue::parallelScanDrawsWhatTheDocumentShows()
{
    QImage picture(7, 5, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 200, 30, 128));
    const QString picturePath = m_session->services.path(QStringLiteral("tile.png"));
    QVERIFY(picture.save(picturePath));
    std::vector<Globali::RowRefs> refs(2);
    refs[0] = {QStringLiteral("xxintmappaxx3"), QString(), picturePath, QStringLiteral("/nonexistent-zellaro/x.png"),
               QStringLiteral("xxintmappaxx22")};
    refs[1][3] = picturePath;
    std::vector<Globali::Row> shaped = {row(2, 120, 162, 168, 168, 50), row(1, 60, 60, 60, 60, 30)};
    shaped[0][22] = 1;
    shaped[1][23] = 40;
    const QByteArray entries[] = {
        document({row(2, 120, 162, 168, 168, 50)}), document(shaped, refs),
        document({row(0, 300, 150, 150, 150, 0), row(0, 300, 150, 150, 150, 0), row(0, 300, 150, 150, 150, 0)}),
        "garbage\rmore", QByteArray(), document({row(0, 10, 14, 14, 14, 0)}),
        // Larger than a document is read whole: read from the file as it goes.
        document({row(3, 90, 70, 90, 110, 10)}) + QByteArray((1 << 20) + 16, 'x'), rowsOfHeight(3, 40)};
    int n = 0;
    for (const QByteArray &bytes : entries)
        writeFile(m_session->entry(QStringLiteral("e%1.kq4").arg(n++)), bytes);
    writeFile(m_session->entry(QStringLiteral("notes.txt")), "0\r");
    const platform::FolderItem folder = *platform::FolderItem::fromPath(m_session->catalogue());

    // Each entry through the one document, as the thumbnail renderer draws it.
    std::vector<QImage> expected;
    for (const platform::FolderItem &item : folder.items()) {
        if (!modbrowser::isEntry(item))
            continue;
        Globali::apri_presentazione(item);
        modbrowser::nonvisualizza();
        expected.push_back(modbrowser::disegnino ? *modbrowser::disegnino : QImage());
    }
    QCOMPARE(int(expected.size()), n);

    QThreadPool pool;
    pool.setMaxThreadCount(4);
    for (QThreadPool *threads : {&pool, static_cast<QThreadPool *>(nullptr)}) {
        Globali::apri_presentazione(platform::FolderItem::fromPath(m_session->entry("e1.kq4")));
        platform::PictureCache cache;
        const modbrowser::Scan scan = modbrowser::scanFolder(folder, threads, cache);
        QCOMPARE(scan.positions, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(scan.names.back(), QStringLiteral("e7.kq4"));
        QVERIFY(scan.thumbnails[6]);
        for (size_t k = 0; k < expected.size(); ++k) {
            const QImage drawn = scan.thumbnails[k] ? *scan.thumbnails[k] : QImage();
            QVERIFY2(drawn == expected[k], qPrintable(scan.names[k]));
        }
        QVERIFY(!scan.thumbnails[3] && !scan.thumbnails[4]);
        // The document is the last entry, its rows in the row list.
        QCOMPARE(Globali::qdati, 2);
        QCOMPARE(Globali::dati.at(2)[1], 42);
        QCOMPARE(start().ListBox1->count(), 3);
    }
}

void TestCatalogue::sharedPicturesAreDecodedOnce()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(qRgb(90, 40, 20));
    QVERIFY(QDir(m_session->services.appFolder()).mkdir(QStringLiteral("pics")));
    const QString path = m_session->services.path(QStringLiteral("pics/brick.png"));
    QVERIFY(picture.save(path));
    QVERIFY(QFile::link(path, m_session->services.path(QStringLiteral("link.png"))));
    const QStringList spellings = {path, m_session->services.path(QStringLiteral("pics/./brick.png")),
                                   m_session->services.path(QStringLiteral("pics/../pics/brick.png")),
                                   m_session->services.path(QStringLiteral("link.png"))};
    for (int k = 0; k < 40; ++k) {
        std::vector<Globali::RowRefs> refs(1);
        refs[0][2] = spellings[k % spellings.size()];
        refs[0][4] = spellings[(k + 1) % spellings.size()];
        writeFile(m_session->entry(QStringLiteral("p%1.kq4").arg(k, 2, 10, QLatin1Char('0'))),
                  document({row(2, 120, 162, 168, 168, 50)}, refs));
    }

    platform::PictureCache cache;
    const modbrowser::Scan scan = modbrowser::scanFolder(*platform::FolderItem::fromPath(m_session->catalogue()),
                                                         QThreadPool::globalInstance(), cache);

    QCOMPARE(int(scan.thumbnails.size()), 40);
    QCOMPARE(cache.decodeCount(), 1);
    for (const Picture &thumbnail : scan.thumbnails)
        QVERIFY(thumbnail && thumbnail->pixel(20, 10) == qRgb(90, 40, 20));
    QCOMPARE(Globali::mappa.at(0)[2]->pixel(0, 0), qRgb(90, 40, 20));
}

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
