#include "editingfixture.h"
#include "menuchoice.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>

using namespace editing;

namespace {

// The reasons of the focus-outs a widget receives.
class FocusOuts : public QObject {
public:
    explicit FocusOuts(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            reasons << static_cast<QFocusEvent *>(event)->reason();
        return false;
    }
    QList<Qt::FocusReason> reasons;
};

} // namespace

// When a measure field is validated: only when the keyboard focus really
// leaves it inside its window, and only when the user edited its text.
class TestFieldFocus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void untouchedFieldKeepsTheSnapshot_data();
    void untouchedFieldKeepsTheSnapshot();
    void menusAndWindowsLeaveTheValuePending_data();
    void menusAndWindowsLeaveTheValuePending();
    void valueAppliedOnceFocusMovesOn_data();
    void valueAppliedOnceFocusMovesOn();
    void commandsApplyThePendingValue_data();
    void commandsApplyThePendingValue();
    void ctrlZInAField_data();
    void ctrlZInAField();
    void returnKey_data();
    void returnKey();
    void hidingTheWindowValidates();
    void catalogueSavesThePendingValue();

private:
    // Row 2 of three selected, width 2 dragged to 77: the snapshot holds the
    // document from before the drag.
    void dragWidth2();
    FakeServices m_services;
    std::unique_ptr<App> m_app;
    QByteArray m_beforeDrag;
    QByteArray m_afterDrag;
};

void TestFieldFocus::initTestCase()
{
    m_app = startProgram();
    start().show();
    start().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&start()));
}

void TestFieldFocus::init()
{
    resetDocument(m_services);
    loadRows(3);
    start().ListBox1->setSelectedIndex(2);
    dragWidth2();
    // The redraw shows the texture window, which takes the activation.
    start().show();
    start().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&start()));
}

void TestFieldFocus::dragWidth2()
{
    Start &w = start();
    m_beforeDrag = documentNow();
    hover(w.Sliderh[3]);
    w.Sliderh[3]->track()->setValue(77);
    leave(w.Sliderh[3]);
    QCOMPARE(Globali::dati[2][3], 77);
    m_afterDrag = documentNow();
    QCOMPARE(snapshotNow(m_services), m_beforeDrag);
}

void TestFieldFocus::untouchedFieldKeepsTheSnapshot_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("away");

    QTest::newRow("border, Tab") << 0 << "tab";
    QTest::newRow("height, click on the row list") << 1 << "list";
    QTest::newRow("width 1, Shift+Tab") << 2 << "backtab";
    QTest::newRow("offset, click on a button") << 5 << "button";
}

// Clicking into a field and leaving it without typing is no edit: the drag's
// snapshot stays, and Undo takes the drag back.
void TestFieldFocus::untouchedFieldKeepsTheSnapshot()
{
    QFETCH(int, k);
    QFETCH(QString, away);
    Start &w = start();
    controls::EditField *field = w.ef_h[k];
    clickInto(field);
    if (away == QLatin1String("tab"))
        QTest::keyClick(field, Qt::Key_Tab);
    else if (away == QLatin1String("list"))
        clickInto(w.ListBox1);
    else if (away == QLatin1String("backtab"))
        QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        w.but_dup->setFocus(Qt::MouseFocusReason);
    QVERIFY(!field->hasFocus());

    QCOMPARE(documentNow(), m_afterDrag);
    QCOMPARE(snapshotNow(m_services), m_beforeDrag);
    QVERIFY(chooseMenuItem("EditUndo"));
    QCOMPARE(documentNow(), m_beforeDrag);
}

void TestFieldFocus::menusAndWindowsLeaveTheValuePending_data()
{
    QTest::addColumn<QString>("away");
    QTest::addColumn<Qt::FocusReason>("expected");

    QTest::newRow("a menu pops up") << "menu" << Qt::PopupFocusReason;
    QTest::newRow("the texture window is activated") << "window" << Qt::ActiveWindowFocusReason;
    QTest::newRow("the menu bar takes the keyboard") << "menubar" << Qt::MenuBarFocusReason;
}

// A menu or another window takes the focus for a while and gives it back:
// the typed value is neither stored nor snapshotted then. Leaving the field
// afterwards validates it once, and Undo takes back only the typed value.
void TestFieldFocus::menusAndWindowsLeaveTheValuePending()
{
    QFETCH(QString, away);
    QFETCH(Qt::FocusReason, expected);
    Start &w = start();
    controls::EditField *field = w.ef_h[1];
    clickInto(field);
    typeOver(field, QStringLiteral("150"));

    const FocusOuts outs(field);
    if (away == QLatin1String("menu")) {
        QMenu *menu = menuHolding("EditUndo");
        QVERIFY(menu);
        menu->popup(w.mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(menu->isVisible());
        // The drag's snapshot is there to undo.
        QVERIFY(menuItem("EditUndo")->isEnabled());
        menu->close();
    } else if (away == QLatin1String("window")) {
        fintexture().show();
        fintexture().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fintexture()));
        QVERIFY(!field->hasFocus());
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    } else {
        w.menuBar()->setFocus(Qt::MenuBarFocusReason);
        QVERIFY(!field->hasFocus());
        field->setFocus(Qt::MenuBarFocusReason);
    }
    QTRY_VERIFY(field->hasFocus());
    QVERIFY(!outs.reasons.isEmpty());
    for (Qt::FocusReason reason : outs.reasons)
        QCOMPARE(reason, expected);
    QCOMPARE(field->text(), QStringLiteral("150"));
    QCOMPARE(documentNow(), m_afterDrag);
    QCOMPARE(snapshotNow(m_services), m_beforeDrag);

    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(Globali::dati[2][1], 150);
    QCOMPARE(lines().at(2), QStringLiteral("150 pixels/mm."));
    QCOMPARE(snapshotNow(m_services), m_afterDrag);
    // The enabling follows the validation at once.
    QVERIFY(menuItem("EditUndo")->isEnabled());

    // Back into the field and out again, untouched: nothing more.
    clickInto(field);
    clickInto(w.ListBox1);
    QCOMPARE(snapshotNow(m_services), m_afterDrag);
    QVERIFY(chooseMenuItem("EditUndo"));
    QCOMPARE(documentNow(), m_afterDrag);
    QCOMPARE(field->text(), QStringLiteral("120"));
}

void TestFieldFocus::valueAppliedOnceFocusMovesOn_data()
{
    QTest::addColumn<QString>("between");

    QTest::newRow("Edit menu opened with the mouse, closed with Escape") << "escape";
    QTest::newRow("Edit menu opened and closed with the mouse") << "mouse";
    QTest::newRow("the field's own menu, closed with Escape") << "context";
    QTest::newRow("another window, then a click on another field") << "window";
}

// Whatever took the focus for a while (a menu closed with Escape leaves it
// with the menu bar), the typed offset is applied, with its one snapshot, as
// soon as the focus lands on another control of the palette.
void TestFieldFocus::valueAppliedOnceFocusMovesOn()
{
    QFETCH(QString, between);
    Start &w = start();
    controls::EditField *field = w.ef_h[5];
    clickInto(field);
    typeOver(field, QStringLiteral("66"));

    if (between == QLatin1String("escape") || between == QLatin1String("mouse")) {
        QMenu *menu = openMenuOf(w, "EditUndo");
        QVERIFY(menu);
        if (between == QLatin1String("escape"))
            QTest::keyClick(menu, Qt::Key_Escape);
        else
            QTest::mouseClick(w.menuBar(), Qt::LeftButton, {},
                              w.menuBar()->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(!menu->isVisible());
    } else if (between == QLatin1String("context")) {
        QContextMenuEvent request(QContextMenuEvent::Keyboard, field->rect().center(),
                                  field->mapToGlobal(field->rect().center()));
        QApplication::sendEvent(field, &request);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    } else {
        fintexture().show();
        fintexture().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fintexture()));
        // The click reaches the palette before the window manager activates it.
        QTest::mouseClick(w.ef_h[2], Qt::LeftButton, {}, w.ef_h[2]->rect().center());
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_VERIFY(w.ef_h[2]->hasFocus());
    }
    if (between != QLatin1String("window")) {
        QCOMPARE(field->text(), QStringLiteral("66"));
        QCOMPARE(Globali::dati[2][5], 12);
        clickInto(w.ef_h[2]);
    }
    QCOMPARE(Globali::dati[2][5], 66);
    QCOMPARE(w.Sliderh[5]->value(), 66);
    QCOMPARE(snapshotNow(m_services), m_afterDrag);
    clickInto(w.ef_h[3]);
    clickInto(w.ListBox1);
    QCOMPARE(Globali::dati[2][5], 66);
    QCOMPARE(snapshotNow(m_services), m_afterDrag);
    QVERIFY(chooseMenuItem("EditUndo"));
    QCOMPARE(documentNow(), m_afterDrag);
}

void TestFieldFocus::commandsApplyThePendingValue_data()
{
    QTest::addColumn<QString>("command");

    QTest::newRow("Save, by Ctrl+S") << "save";
    QTest::newRow("Export texture, from the File menu") << "export";
    QTest::newRow("Add Row, by Ctrl and plus") << "add";
    QTest::newRow("Rotate, from the Texture menu") << "rotate";
    // The typed value is applied, then undone: the document is as before it.
    QTest::newRow("Undo, from the Edit menu") << "undo";
}

// A height typed and still in its field when a command runs is applied first,
// exactly as leaving the field would apply it, snapshot included: the file,
// the picture and the document hold what the window shows.
void TestFieldFocus::commandsApplyThePendingValue()
{
    QFETCH(QString, command);
    Start &w = start();
    controls::EditField *field = w.ef_h[1];
    clickInto(field);
    typeOver(field, QStringLiteral("321"));
    const int heightBefore = Globali::disegno->height();
    const QString target = m_services.path(QStringLiteral("out"));

    if (command == QLatin1String("save")) {
        m_services.savePaths.push_back(target);
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(fixture::fileContents(target).contains("\r321\r"));
    } else if (command == QLatin1String("export")) {
        m_services.exportTargets.push_back(std::pair{target, QByteArray("png")});
        QVERIFY(clickMenuItem(w, "FileImportfolder"));
        const QImage exported(target, "png");
        QVERIFY(exported.height() > heightBefore);
        QCOMPARE(exported, Globali::disegno->convertToFormat(exported.format()));
    } else if (command == QLatin1String("add")) {
        QTest::keyClick(field, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(lines().size(), 4);
    } else if (command == QLatin1String("rotate")) {
        QVERIFY(clickMenuItem(w, "TextureRotate"));
        QVERIFY(Globali::ruotato);
        QVERIFY(Globali::disegno->width() > heightBefore);
        Globali::ruotato = false;
    } else {
        QVERIFY(clickMenuItem(w, "EditUndo"));
        QCOMPARE(documentNow(), m_afterDrag);
        QCOMPARE(field->text(), QStringLiteral("120"));
        QVERIFY(!menuItem("EditUndo")->isEnabled());
        return;
    }
    QCOMPARE(Globali::dati[2][1], 321);
    QCOMPARE(lines().at(2), QStringLiteral("321 pixels/mm."));
    QCOMPARE(field->text(), QStringLiteral("321"));
    QVERIFY(!field->isModified());
    if (command != QLatin1String("add"))
        QCOMPARE(snapshotNow(m_services), m_afterDrag);
    // Once applied, leaving the field adds nothing.
    QTest::keyClick(field, Qt::Key_Tab);
    QVERIFY(chooseMenuItem("EditUndo"));
    QCOMPARE(Globali::dati[2][1], command == QLatin1String("add") ? 321 : 120);
}

void TestFieldFocus::ctrlZInAField_data()
{
    QTest::addColumn<bool>("typing");

    QTest::newRow("nothing typed: the menus' Undo") << false;
    QTest::newRow("typing of its own: that typing first") << true;
}

// After a height was typed and left, Ctrl+Z in the offset field takes back the
// field's own typing when there is any, and else runs Edit > Undo.
void TestFieldFocus::ctrlZInAField()
{
    QFETCH(bool, typing);
    Start &w = start();
    clickInto(w.ef_h[1]);
    typeOver(w.ef_h[1], QStringLiteral("321"));
    QTest::keyClick(w.ef_h[1], Qt::Key_Tab);
    const QByteArray typedHeight = documentNow();
    QVERIFY(menuItem("EditUndo")->isEnabled());

    controls::EditField *offset = w.ef_h[5];
    clickInto(offset);
    if (typing) {
        typeOver(offset, QStringLiteral("7"));
        QTest::keyClick(offset, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(offset->text(), QStringLiteral("12"));
        QVERIFY(!offset->isModified());
        QCOMPARE(documentNow(), typedHeight);
        QCOMPARE(snapshotNow(m_services), m_afterDrag);
    }
    QTest::keyClick(offset, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(documentNow(), m_afterDrag);
    QCOMPARE(w.ef_h[1]->text(), QStringLiteral("120"));
    QVERIFY(!menuItem("EditUndo")->isEnabled());
}

void TestFieldFocus::returnKey_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Return in the height field") << "field" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter in the height field") << "field" << int(Qt::Key_Enter)
                                                      << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Return on the row list") << "list" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter on a slider") << "slider" << int(Qt::Key_Enter)
                                              << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Return on the focused Duplicate row") << "button" << int(Qt::Key_Return)
                                                         << Qt::KeyboardModifiers();
}

// Return in a field applies its value as leaving it would and keeps the focus
// there; elsewhere in the palette it presses the default button, Add row, and
// a focused button answers it itself.
void TestFieldFocus::returnKey()
{
    QFETCH(QString, where);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Start &w = start();
    if (where == QLatin1String("field")) {
        controls::EditField *field = w.ef_h[1];
        clickInto(field);
        typeOver(field, QStringLiteral("5"));
        QTest::keyClick(field, Qt::Key(key), modifiers);
        QVERIFY(field->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("10"));
        QCOMPARE(Globali::dati[2][1], 10);
        QCOMPARE(lines(), QStringList({"100 pixels/mm.", "110 pixels/mm.", "10 pixels/mm."}));
        QCOMPARE(snapshotNow(m_services), m_afterDrag);
        // Applied once: leaving takes no second snapshot.
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(snapshotNow(m_services), m_afterDrag);
        return;
    }
    QWidget *target = w.but_dup;
    if (where == QLatin1String("list"))
        target = w.ListBox1;
    else if (where == QLatin1String("slider"))
        target = w.Sliderh[2]->track();
    target->setFocus(Qt::TabFocusReason);
    QVERIFY(target->hasFocus());
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QCOMPARE(lines().size(), 4);
    if (where == QLatin1String("button"))
        QCOMPARE(Globali::dati[3], Globali::dati[2]);
    else
        QCOMPARE(lines().at(3), Globali::rowLine(Globali::newRowFields()[1]));
}

void TestFieldFocus::hidingTheWindowValidates()
{
    Start &w = start();
    controls::EditField *field = w.ef_h[4];
    clickInto(field);
    typeOver(field, QStringLiteral("66"));
    w.hide();
    QCOMPARE(Globali::dati[2][4], 66);
    QCOMPARE(snapshotNow(m_services), m_afterDrag);
    w.show();
}

// Entering the catalogue from the menu keeps the typed value with the
// texture it saves, and leaving it gives that texture back.
void TestFieldFocus::catalogueSavesThePendingValue()
{
    Start &w = start();
    controls::EditField *field = w.ef_h[1];
    clickInto(field);
    typeOver(field, QStringLiteral("321"));
    QVERIFY(chooseMenuItem("TextureBrowser"));
    QVERIFY(!Globali::controllo);
    QVERIFY(fixture::fileContents(appFile(m_services, "zellarotemp.kq4")).contains("\r321\r"));
    QCOMPARE(snapshotNow(m_services), m_afterDrag);
    QVERIFY(chooseMenuItem("TextureControl"));
    QVERIFY(Globali::controllo);
    QCOMPARE(Globali::dati[2][1], 321);
}

QTEST_MAIN(TestFieldFocus)
#include "tst_fieldfocus.moc"
