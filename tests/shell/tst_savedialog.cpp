/*
 * Tests the program's real open, save and export dialogs through platform::QtServices. Each test
 * calls answer() first and then the service call. The service call blocks in the dialog's modal
 * loop, where the queued answer runs. The answer records the dialog's title, start folder and
 * proposed name. It then moves the dialog to m_folder, picks the filter if one is given, types the
 * name and presses Return. The test compares the recorded values and the returned path, and for
 * exports also the format.
 */
#include "core/filetypes.h"
#include "platform/pictureexport.h"
#include "platform/services.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The real open, save and export dialogs, driven as a user drives them: a
// filter chosen in the list, a name typed, Return.
class TestSaveDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void openStartsInTheFolder();
    void saveDocument_data();
    void saveDocument();
    void exportPicture_data();
    void exportPicture();

private:
    // Answers the next dialog once it is up: in the temporary folder, with
    // that filter (none: as offered) and that typed name.
    void answer(const QString &filter, const QString &typed);
    // Each answered dialog is moved here, so every returned path is checked under this folder.
    QTemporaryDir m_folder;
    // Where the program proposes to write, away from m_folder.
    QTemporaryDir m_documents;
    // Filled in by answer(); cleared there first, so a dialog that never came cannot pass the
    // check on an earlier row's title.
    QString m_title;
    QString m_shownFolder;
    QString m_shownName; // once the filter is chosen
};

void TestSaveDialog::initTestCase()
{
    FileTypes::_Initialize();
}

void TestSaveDialog::answer(const QString &filter, const QString &typed)
{
    m_title.clear();
    // A zero-delay single shot runs only once an event loop turns, which is the dialog's own modal
    // loop inside the service call, so answer() must be called before that call.
    QTimer::singleShot(0, this, [this, filter, typed] {
        QFileDialog *dialog = nullptr;
        const bool shown = QTest::qWaitFor([&dialog] {
            dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        });
        QVERIFY(shown);
        m_title = dialog->windowTitle();
        // Read before setDirectory, so it records the folder the program chose to start in.
        m_shownFolder = dialog->directory().absolutePath();
        // Moved away from m_documents so the folder in the result shows the answer came through
        // the dialog.
        dialog->setDirectory(m_folder.path());
        if (!filter.isEmpty()) {
            // These object names are those of Qt's own widget-based dialog; with a native dialog
            // the widgets are not found and the QVERIFY fails.
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            const int index = types->findText(filter);
            QVERIFY2(index >= 0, qPrintable(filter));
            types->setCurrentIndex(index);
            // setCurrentIndex does not send activated, which is what a user's pick sends, so it is
            // emitted by hand for the dialog to apply the filter, e.g. renaming the proposal
            // muro.v2.png to muro.v2.jpg for JPEG.
            emit types->activated(index);
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // Read after the filter is applied, so it holds the proposal with that filter's suffix.
        m_shownName = name->text();
        name->clear();
        // The old text is cleared first, then the name is typed key by key as a user types it.
        QTest::keyClicks(name, typed);
        // Return accepts the dialog, which ends its modal loop and lets the service call return.
        QTest::keyClick(name, Qt::Key_Return);
    });
}

void TestSaveDialog::openStartsInTheFolder()
{
    // An empty file of the type, present for the Open dialog to pick by name.
    const QString opened = m_folder.filePath(QStringLiteral("Opened.kq4"));
    QFile file(opened);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    platform::QtServices services;
    answer(QString(), QStringLiteral("Opened.kq4"));
    const std::optional<platform::FolderItem> chosen =
        services.openFile(QStringLiteral("zellaro/texture"), m_documents.path());
    QCOMPARE(m_shownFolder, m_documents.path());
    QVERIFY(chosen);
    QCOMPARE(chosen->absolutePath(), opened);
    // Removed so m_folder is empty again for the later tests.
    QVERIFY(file.remove());
}

void TestSaveDialog::saveDocument_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // A bare name gets .kq4 added; a typed extension, in any case or another type altogether, is
    // kept exactly as typed.
    QTest::newRow("bare name") << "plainname"
                               << "plainname.kq4";
    QTest::newRow("with the extension") << "Bricks.kq4"
                                        << "Bricks.kq4";
    QTest::newRow("extension in capitals") << "Bricks.KQ4"
                                           << "Bricks.KQ4";
    QTest::newRow("another extension") << "floor.txt"
                                       << "floor.txt";
}

void TestSaveDialog::saveDocument()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    platform::QtServices services;
    answer(QString(), typed);
    const std::optional<platform::FolderItem> file =
        services.saveFile(QStringLiteral("zellaro/texture"), m_documents.filePath(QStringLiteral("Texture.kq4")));
    QVERIFY(file);
    QCOMPARE(m_shownFolder, m_documents.path());
    QCOMPARE(m_shownName, QStringLiteral("Texture.kq4"));
    QCOMPARE(file->absolutePath(), m_folder.filePath(saved));
}

void TestSaveDialog::exportPicture_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("shown"); // the proposal muro.v2.png once the filter is chosen
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QByteArray>("format");
    // An empty filter leaves the one offered first in force; the bare name wall then takes that
    // filter's first suffix, so JPEG gives wall.jpg and not wall.jpeg.
    QTest::newRow("PNG, offered first") << QString() << "muro.v2.png"
                                        << "wall"
                                        << "wall.png" << QByteArray("png");
    QTest::newRow("JPEG chosen") << "JPEG (*.jpg *.jpeg)"
                                 << "muro.v2.jpg"
                                 << "wall"
                                 << "wall.jpg" << QByteArray("jpeg");
    QTest::newRow("BMP chosen") << "BMP (*.bmp)"
                                << "muro.v2.bmp"
                                << "wall"
                                << "wall.bmp" << QByteArray("bmp");
    QTest::newRow("TIFF chosen") << "TIFF (*.tif *.tiff)"
                                 << "muro.v2.tif"
                                 << "wall"
                                 << "wall.tif" << QByteArray("tiff");
    // A typed extension decides the format over the filter, whatever its case: wall.JPEG gives
    // jpeg.
    QTest::newRow("typed extension over PNG") << QString() << "muro.v2.png"
                                              << "wall.JPEG"
                                              << "wall.JPEG" << QByteArray("jpeg");
    QTest::newRow("typed extension over TIFF") << "TIFF (*.tif *.tiff)"
                                               << "muro.v2.tif"
                                               << "wall.bmp"
                                               << "wall.bmp" << QByteArray("bmp");
    // An extension no format knows keeps the name as typed and takes the chosen filter's format.
    QTest::newRow("unknown extension: the filter's format") << "BMP (*.bmp)"
                                                            << "muro.v2.bmp"
                                                            << "wall.picture"
                                                            << "wall.picture" << QByteArray("bmp");
}

void TestSaveDialog::exportPicture()
{
    QFETCH(QString, filter);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(QByteArray, format);

    QList<QByteArray> offered;
    for (const platform::PictureFormat &each : platform::exportFormats())
        offered << each.format;
    // Checks the order of offered formats, on which the rows that leave the filter as offered
    // depend: PNG first.
    QCOMPARE(offered, (QList<QByteArray>{"png", "jpeg", "bmp", "tiff"}));

    platform::QtServices services;
    answer(filter, typed);
    const std::optional<platform::PictureTarget> target =
        services.exportFile(QStringLiteral("Esporta texture"), m_documents.filePath(QStringLiteral("muro.v2.png")));
    QVERIFY(target);
    QCOMPARE(m_title, QStringLiteral("Esporta texture"));
    QCOMPARE(m_shownFolder, m_documents.path());
    QCOMPARE(m_shownName, shown);
    QCOMPARE(target->item.absolutePath(), m_folder.filePath(saved));
    QCOMPARE(target->format, format);
    // The dialog only chooses; nothing is written yet.
    QVERIFY(!QFile::exists(m_folder.filePath(saved)));
}

QTEST_MAIN(TestSaveDialog)
#include "tst_savedialog.moc"
