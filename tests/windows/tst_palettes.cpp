#include "../editing/editingfixture.h"
#include "shell/languageswitch.h"

#include <QStyleOptionButton>
#include <QToolTip>

using namespace controls;

namespace {

QWidget *palette(const QString &name)
{
    if (name == "start")
        return &start();
    return &browser();
}

// The darkest grey level among the pixels of an image.
int darkest(const QImage &image)
{
    int level = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            level = qMin(level, qGray(image.pixel(x, y)));
    return level;
}

// Every label's ink lies within the label, and every button's caption within
// the part of the button the style leaves for it.
void verifyCaptionsFit(QWidget *window, const QString &when)
{
    for (const StaticText *text : window->findChildren<StaticText *>()) {
        if (!text->isVisible() || text->text().isEmpty())
            continue;
        QVERIFY2(text->rect().contains(text->inkRect()),
                 qPrintable(QStringLiteral("%1: \"%2\" needs %3 by %4 at %5,%6 in %7 by %8")
                                .arg(when, text->text())
                                .arg(text->inkRect().width())
                                .arg(text->inkRect().height())
                                .arg(text->inkRect().x())
                                .arg(text->inkRect().y())
                                .arg(text->width())
                                .arg(text->height())));
    }
    for (PushButton *button : window->findChildren<PushButton *>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QRect ink = button->fontMetrics().tightBoundingRect(button->text());
        QVERIFY2(ink.width() <= room.width() && ink.height() <= button->height(),
                 qPrintable(QStringLiteral("%1: \"%2\" needs %3 by %4 in %5 by %6")
                                .arg(when, button->text())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(room.width())
                                .arg(button->height())));
    }
}

} // namespace

// The two palettes, the main control window and the catalogue window, as the
// running program shows them.
class TestPalettes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void helpTagsShowWhileInactive_data();
    void helpTagsShowWhileInactive();
    void disabledTextsDimmed_data();
    void disabledTextsDimmed();
    void captionsFit_data();
    void captionsFit();

private:
    FakeServices m_services;
    std::unique_ptr<App> m_app;
};

void TestPalettes::initTestCase()
{
    m_app = startProgram();
}

void TestPalettes::cleanupTestCase()
{
    if (Browser *window = browserInstance().peek())
        window->close();
    startInstance().destroy();
    m_app.reset();
}

void TestPalettes::helpTagsShowWhileInactive_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::newRow("main control window") << "start" << "but_add";
    QTest::newRow("catalogue window") << "browser" << "but_con";
}

// At start the texture window is the active one; hovering a palette shows its
// help tags all the same.
void TestPalettes::helpTagsShowWhileInactive()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QWidget *shown = palette(window);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QWidget other;
    other.setGeometry(400, 300, 100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!shown->isActiveWindow());

    PushButton *button = control == "but_add" ? start().but_add : browser().but_con;
    QTest::mouseMove(button, QPoint(5, 5));
    QTest::mouseMove(button, button->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QCOMPARE(QToolTip::text(), button->toolTip());
    QToolTip::hideText();
    shown->hide();
}

void TestPalettes::disabledTextsDimmed_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("field");
    QTest::newRow("label of the border") << 0 << false;
    QTest::newRow("label of the offset") << 5 << false;
    QTest::newRow("field of the height") << 1 << true;
}

// With no row selected the labels and fields of the editing lines are
// disabled, and look it: their black text is drawn grey.
void TestPalettes::disabledTextsDimmed()
{
    QFETCH(int, line);
    QFETCH(bool, field);
    Start &window = start();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.ListBox1->selectedIndex(), -1);
    QWidget *control = field ? static_cast<QWidget *>(window.ef_h[line]) : window.st_h[line];
    const QPalette::ColorRole role = field ? QPalette::Text : QPalette::WindowText;
    QVERIFY(!control->isEnabled());
    QCOMPARE(control->palette().color(QPalette::Active, role), QColor(Qt::black));
    QVERIFY(control->palette().color(QPalette::Disabled, role) != QColor(Qt::black));

    // The inside of a field, away from its frame.
    const QRect inside = field ? control->rect().adjusted(3, 3, -3, -3) : control->rect();
    const int dimmed = darkest(control->grab().toImage().copy(inside));
    control->setEnabled(true);
    const int enabled = darkest(control->grab().toImage().copy(inside));
    control->setEnabled(false);
    QVERIFY2(enabled < 40, qPrintable(QString::number(enabled)));
    QVERIFY2(dimmed > 90, qPrintable(QString::number(dimmed)));
}

void TestPalettes::captionsFit_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("English") << true;
    QTest::newRow("Italian") << false;
}

// Every text the palettes show in either language, the help lines as each
// step of the program sets them, stands whole in its control.
void TestPalettes::captionsFit()
{
    QFETCH(bool, english);
    editing::resetDocument(m_services);
    Globali::lingua = english ? 1 : 2;
    english ? Globali::local_usa() : Globali::local_ita();
    Start &window = start();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    verifyCaptionsFit(&window, QStringLiteral("at start"));

    QTest::mouseClick(window.but_add, Qt::LeftButton);
    window.ListBox1->setSelectedIndex(0);
    QVERIFY(window.st_h[0]->isEnabled());
    verifyCaptionsFit(&window, QStringLiteral("a row selected"));
    window.ListBox1->setSelectedIndex(-1);
    verifyCaptionsFit(&window, QStringLiteral("no row selected"));

    // In the catalogue, with an entry to click.
    QVERIFY(Globali::salva_presentazione(modbrowser::cartella.child(QStringLiteral("brick.kq4"))));
    QTest::mouseClick(window.but_cat, Qt::LeftButton);
    Browser &catalogue = browser();
    QVERIFY(QTest::qWaitForWindowExposed(&catalogue));
    verifyCaptionsFit(&catalogue, QStringLiteral("catalogue entered"));
    QTest::mouseClick(catalogue.iwell[1], Qt::LeftButton);
    QVERIFY(catalogue.but_rem->isEnabled());
    verifyCaptionsFit(&catalogue, QStringLiteral("entry clicked"));
    QTest::mouseClick(catalogue.but_rem, Qt::LeftButton);
    QTest::mouseClick(catalogue.but_con, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestPalettes)
#include "tst_palettes.moc"
