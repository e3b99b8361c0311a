/*
 * Checks the language switch. applyLanguage sets Globali::lingua and calls the matching Globali
 * local routine. After that, menu items, the Start window and the browser must show that
 * language's texts, while other items keep their design captions. targetText turns a short target
 * name into the text currently shown, reading from MenuBar1, start() or browser(). All tests share
 * these global windows and the language state, so each test sets the language it needs before
 * checking. initTestCase prepares Globali and modbrowser once, and m_services supplies the
 * application folder that the catalogue test resolves against.
 */
#include "catalogue/browser.h"
#include "catalogue/modbrowser.h"
#include "core/globali.h"
#include "core/language.h"
#include "editor/controls.h"
#include "editor/start.h"
#include "fakeservices.h"
#include "shell/languageswitch.h"
#include "shell/menubar.h"

#include <QAction>
#include <QtTest>

namespace {

// Matches the sign that controls::PushButton replaces with the command key name.
const QString kCommand(QChar(0xF8FF));

// The current text of a target of the switch: "menu:FileNew", "start.title",
// "start.but_add", "start.st_h(2)", "browser.title", "browser.but_con".
QString targetText(const QString &target)
{
    if (target.startsWith("menu:"))
        return MenuBar1::get().item(target.mid(5))->text();
    if (target == "start.title")
        return start().windowTitle();
    if (target == "browser.title")
        return browser().windowTitle();
    if (target.startsWith("start.st_h("))
        return start().st_h[target.mid(11, 1).toInt()]->text();
    const QHash<QString, controls::PushButton *> buttons = {
        {"start.but_cat", start().but_cat},     {"start.but_add", start().but_add},
        {"start.but_dup", start().but_dup},     {"start.but_del", start().but_del},
        {"browser.but_con", browser().but_con}, {"browser.but_app", browser().but_app},
        {"browser.but_rem", browser().but_rem}, {"browser.but_sav", browser().but_sav},
        {"browser.but_fol", browser().but_fol},
    };
    // Buttons are read through caption(), which keeps the sign and key, rather than the drawn
    // text().
    return buttons.value(target)->caption();
}

void applyLanguage(bool english)
{
    // English sets lingua to 1 and Italian to 2, before the matching local routine runs.
    Globali::lingua = english ? 1 : 2;
    english ? Globali::local_usa() : Globali::local_ita();
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void switchSetsTargets_data();
    void switchSetsTargets();
    void keyHintsEndInTwoBlanksSignAndKey();
    void otherItemsKeepDesignCaptions_data();
    void otherItemsKeepDesignCaptions();
    void helpLineThroughSwitches();
    void switchCreatesCatalogueHidden();

private:
    FakeServices m_services;
};

void TestLanguage::initTestCase()
{
    Globali::initialise();
    modbrowser::initialise();
    modbrowser::cartpa = QStringLiteral("Browser");
}

void TestLanguage::switchSetsTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("italian");

    const struct {
        const char *target, *english, *italian;
    } plain[] = {
        {"menu:FileMenu", "&File", "&Archivio"},
        {"menu:FileNew", "New", "Nuovo"},
        {"menu:FileQuit", "Quit", "Esci"},
        {"menu:FileOpen", "Open..", "Apri.."},
        {"menu:FileSave", "Save..", "Registra.."},
        {"menu:FileImportfolder", "Export texture..", "Esporta texture.."},
        {"menu:EditClear", "Clear", "Cancella"},
        {"menu:EditCopy", "Copy", "Copia"},
        {"menu:EditCut", "Cut", "Taglia"},
        {"menu:EditUndo", "Undo", "Annulla"},
        {"menu:EditPaste", "Paste", "Incolla"},
        {"menu:TextureBrowser", "Browser", "Catalogo"},
        {"menu:TextureControl", "Control", "Controlli"},
        {"menu:TextureAddRow", "Add row", "Aggiungi fila"},
        {"menu:TextureDuplicateRow", "Duplicate row", "Duplica fila"},
        {"menu:TextureDeleteRow", "Delete row", "Elimina fila"},
        {"menu:TextureRotate", "Rotate", "Ruota"},
        {"start.title", "Control", "Controlli"},
        {"start.st_h(0)", "Border", "Bordo"},
        {"start.st_h(1)", "Height", "Altezza"},
        {"start.st_h(2)", "Width 123", "Passo 123"},
        {"start.st_h(3)", "Width _2_", "Passo _2_"},
        {"start.st_h(4)", "Width __3", "Passo _3_"},
        {"start.st_h(5)", "Offset%", "Scarto%"},
        {"browser.title", "Browser", "Catalogo"},
        {"browser.but_app", "Edit this texture", "Modifica questa texture"},
        {"browser.but_rem", "Delete this texture", "Elimina questa texture"},
        {"browser.but_sav", "Add current texture", "Aggiungi attuale al catalogo"},
        {"browser.but_fol", "Select texture folder", "Scegli la cartella con texture"},
    };
    for (const auto &row : plain)
        QTest::newRow(row.target) << row.target << row.english << row.italian;

    const struct {
        const char *target, *english, *italian, *key;
    } hinted[] = {
        {"start.but_cat", "Browser..", "Catalogo..", "B"},
        {"start.but_add", "Add row", "Aggiungi fila", "+"},
        {"start.but_dup", "Duplicate row", "Duplica fila", "="},
        {"start.but_del", "Delete row", "Elimina fila", "-"},
        {"browser.but_con", "Control..", "Controlli..", "E"},
    };
    for (const auto &row : hinted) {
        // Hinted captions end in two blanks, the sign and the key. For example, "Add row" becomes
        // "Add row" + "  " + sign + "+".
        QTest::newRow(row.target) << row.target << row.english + ("  " + kCommand) + row.key
                                  << row.italian + ("  " + kCommand) + row.key;
    }
}

// Both ways, starting from either language, so a text left over from the
// previous switch cannot pass for the new one.
void TestLanguage::switchSetsTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, english);
    QFETCH(QString, italian);
    // The three-step check below can only detect stale text if the two languages differ.
    QVERIFY(english != italian);

    applyLanguage(false);
    QCOMPARE(targetText(target), italian);
    applyLanguage(true);
    QCOMPARE(targetText(target), english);
    applyLanguage(false);
    QCOMPARE(targetText(target), italian);
}

void TestLanguage::keyHintsEndInTwoBlanksSignAndKey()
{
    // keyHint itself must produce the text, two spaces, the sign and the key, in that order.
    QCOMPARE(Language::keyHint("Add row", '+'), QString("Add row") + QChar(' ') + QChar(' ') + QChar(0xF8FF) + "+");
    for (bool english : {true, false}) {
        applyLanguage(english);
        for (controls::PushButton *button :
             {start().but_cat, start().but_add, start().but_dup, start().but_del, browser().but_con}) {
            const QString caption = button->caption();
            // The sign must be second to last: size minus its index equals 2 only when exactly the
            // key follows it.
            QCOMPARE(caption.size() - caption.indexOf(QChar(0xF8FF)), 2);
            // Exactly two blanks before the sign: the first check requires at least two, the
            // second rules out a third.
            QVERIFY(caption.chopped(2).endsWith("  "));
            QVERIFY(!caption.chopped(2).endsWith("   "));
        }
    }
}

void TestLanguage::otherItemsKeepDesignCaptions_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");

    QTest::newRow("Edit menu") << "EditMenu" << "&Edit";
    QTest::newRow("Texture menu") << "TextureMenu" << "Texture";
    QTest::newRow("zoom in") << "TextureZoomin" << "Zoom >";
    QTest::newRow("zoom out") << "TextureZoomout" << "Zoom <";
    QTest::newRow("best zoom") << "TextureZoombest" << "Zoom =";
    QTest::newRow("test") << "TextureTest" << "Test";
    QTest::newRow("about") << "AppleQuorvelinfo" << "Zellaro info..";
}

void TestLanguage::otherItemsKeepDesignCaptions()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QAction *action = MenuBar1::get().item(item);
    QVERIFY(action);
    // The shortcut is read once before any switch, so a switch that changed it would show up in
    // either language.
    const QKeySequence shortcut = action->shortcut();
    for (bool english : {false, true}) {
        applyLanguage(english);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), shortcut);
    }
}

void TestLanguage::helpLineThroughSwitches()
{
    controls::StaticText *help = start().sthelp;
    const struct {
        const char *before;
        bool english;
        const char *after;
    } steps[] = {
        {"", false, "Scegli <Aggiungi fila>\rper creare una fila di texture"},
        {nullptr, true, "Push <Add row>\rfor creating a new row of texture"},
        {nullptr, true, "Help"},
        {nullptr, false, "Aiuto"},
        {"Seleziona una fila dalla lista per\rattivare gli slider e editare le misure", true, "Help"},
        {"", true, "Push <Add row>\rfor creating a new row of texture"},
    };
    // A step with a null before leaves the line as the previous step set it, so these steps depend
    // on their order. An empty before clears the line.
    for (const auto &step : steps) {
        if (step.before)
            help->setText(QString::fromUtf8(step.before));
        applyLanguage(step.english);
        QCOMPARE(help->text(), QString::fromUtf8(step.after));
    }
}

void TestLanguage::switchCreatesCatalogueHidden()
{
    // The browser is destroyed first, so the switch below must create it.
    browserInstance().destroy();
    QVERIFY(!browserInstance().exists());
    applyLanguage(true);
    QVERIFY(browserInstance().exists());
    QVERIFY(!browser().isVisible());
    QCOMPARE(browser().windowTitle(), QStringLiteral("Browser"));
    // Its opening resolved the folder.
    QCOMPARE(modbrowser::cartpa, QDir(m_services.appFolder()).absoluteFilePath("Browser"));
    QVERIFY(QFileInfo(modbrowser::cartpa).isDir());
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
