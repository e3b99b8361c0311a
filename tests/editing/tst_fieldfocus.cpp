#include "editingfixture.h"
#include "menuchoice.h"

#include <QMenu>
#include <QMenuBar>
#include <QSlider>

using namespace editing;

namespace {

QMenu *editMenu()
{
    for (QMenu *menu : MenuBar1::get().menus()) {
        if (menu->actions().contains(menuItem("EditUndo")))
            return menu;
    }
    return nullptr;
}

void clickInto(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    QTRY_VERIFY(control->hasFocus());
}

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

void typeOver(controls::EditField *field, const QString &text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
}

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
    setUpProgram(m_app);
    m_app->_ApplicationAddMenuHandlers();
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
        QMenu *menu = editMenu();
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
