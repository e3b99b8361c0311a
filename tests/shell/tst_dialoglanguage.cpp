#include "catalogue/modbrowser.h"
#include "core/filetypes.h"
#include "core/globali.h"
#include "editor/controls.h"
#include "editor/start.h"
#include "fakeservices.h"
#include "platform/qtlanguage.h"
#include "shell/app.h"
#include "testfiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Everything a window shows in words: its title, labels and buttons.
QString shownTexts(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    for (const QLabel *label : window->findChildren<QLabel *>())
        texts << label->text();
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
        texts << button->text();
    return texts.join(QLatin1Char('\n'));
}

// Answers the real desktop's modal windows from inside their own event loops:
// records what each shows, then turns it down. A save dialog is first
// accepted over an existing file when one is given, so that its replace
// question comes up (and is answered No) before the dialog is cancelled.
class Answerer : public QObject {
public:
    explicit Answerer(const QString &existing) : m_existing(existing) { schedule(); }

    QString seen;

private:
    // A fresh single shot each time: a timer whose handler is still running
    // (a question opened from it) would not fire again.
    void schedule() { QTimer::singleShot(20, this, &Answerer::poll); }

    void poll()
    {
        schedule();
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            return;
        if (auto *question = qobject_cast<QMessageBox *>(top)) {
            seen += shownTexts(question) + QLatin1Char('\n');
            question->button(QMessageBox::No) ? question->button(QMessageBox::No)->click() : question->reject();
            return;
        }
        auto *files = qobject_cast<QFileDialog *>(top);
        if (files && files->acceptMode() == QFileDialog::AcceptSave && !m_existing.isEmpty() && !m_asked) {
            m_asked = true;
            seen += shownTexts(top) + QLatin1Char('\n');
            files->selectFile(m_existing);
            static_cast<QDialog *>(files)->accept();
            return;
        }
        if (!m_asked)
            seen += shownTexts(top) + QLatin1Char('\n');
        static_cast<QDialog *>(top)->reject();
    }

    QString m_existing;
    bool m_asked = false;
};

} // namespace

// Qt's own texts in the desktop's standard dialogs follow the language the
// user picks with the palette's flags, and the one the program starts in.
// The dialogs are the real ones; only the application's folder is scripted.
class TestDialogLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dialogsFollowTheFlags_data();
    void dialogsFollowTheFlags();
    void startsInTheStoredLanguage();

private:
    void clickFlag(bool english);
    FakeServices m_services;
};

void TestDialogLanguage::initTestCase()
{
    if (!QFileInfo::exists(platform::qtItalianTranslations()))
        QSKIP(qPrintable(QStringLiteral("Qt's Italian texts are not installed (%1): install the package "
                                        "qt6-translations-l10n, as tools/deps.sh does")
                             .arg(platform::qtItalianTranslations())));
    Globali::initialise();
    modbrowser::initialise();
    modbrowser::cartpa = m_services.path(QStringLiteral("Browser"));
    FileTypes::_Initialize();
    QVERIFY(QTest::qWaitForWindowExposed(&start()));
}

void TestDialogLanguage::clickFlag(bool english)
{
    QTest::mouseClick(start().Canvasl[english ? 0 : 1], Qt::LeftButton);
    QCOMPARE(Globali::lingua, english ? 1 : 2);
}

void TestDialogLanguage::dialogsFollowTheFlags_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("english");
    QTest::addColumn<QStringList>("italian");

    QTest::newRow("open") << "open" << QStringList{"Look in:", "Files of type:"}
                          << QStringList{"Cerca in:", "File di tipo:"};
    QTest::newRow("save") << "save" << QStringList{"File &name:", "Save As"}
                          << QStringList{"&Nome del file:", "Salva come"};
    QTest::newRow("export") << "export" << QStringList{"File &name:", "Files of type:"}
                            << QStringList{"&Nome del file:", "File di tipo:"};
    QTest::newRow("folder") << "folder" << QStringList{"Find Directory", "Directory:"}
                            << QStringList{"Trova cartella", "Cartella:"};
    QTest::newRow("colour") << "colour" << QStringList{"Hu&e:", "Cancel"} << QStringList{"Tint&a:", "Annulla"};
    QTest::newRow("replace question") << "replace" << QStringList{"Do you want to replace it?", "&Yes", "&No"}
                                      << QStringList{"Vuoi sostituirlo?", "&S\u00ec", "&No"};
}

// Each dialog is opened after a click on the Italian flag, then after one on
// the English flag: each time it shows the texts of that language, none of
// the other.
void TestDialogLanguage::dialogsFollowTheFlags()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, english);
    QFETCH(QStringList, italian);
    const QString existing = m_services.path(QStringLiteral("present.kq4"));
    fixture::writeFile(existing, "1\n");

    platform::QtServices desktop;
    const std::function<void()> open = [&] {
        if (dialog == "open")
            desktop.openFile(QStringLiteral("zellaro/texture"), QString());
        else if (dialog == "save")
            desktop.saveFile(QStringLiteral("zellaro/texture"), QStringLiteral("Texture"));
        else if (dialog == "export")
            desktop.exportFile(QStringLiteral("Zellaro"), QStringLiteral("Texture"));
        else if (dialog == "folder")
            desktop.selectFolder(m_services.folder.path());
        else if (dialog == "colour")
            desktop.chooseColor(QStringLiteral("Zellaro"), Qt::red);
        else
            desktop.saveFile(QStringLiteral("zellaro/texture"), existing);
    };

    for (const bool inEnglish : {false, true}) {
        clickFlag(inEnglish);
        Answerer answerer(dialog == "replace" ? existing : QString());
        open();
        const QStringList &expected = inEnglish ? english : italian;
        const QStringList &other = inEnglish ? italian : english;
        for (const QString &text : expected)
            QVERIFY2(answerer.seen.contains(text), qPrintable(text + QStringLiteral(" missing from:\n") + answerer.seen));
        for (const QString &text : other)
            if (!expected.contains(text))
                QVERIFY2(!answerer.seen.contains(text), qPrintable(text + QStringLiteral(" shown")));
    }
}

// The language stored in the preferences reaches Qt's texts at start-up.
void TestDialogLanguage::startsInTheStoredLanguage()
{
    const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    clickFlag(true);
    QCOMPARE(lookIn(), QStringLiteral("Look in:"));

    fixture::writeFile(m_services.path(QStringLiteral("zellaroprfs.txt")), "2\n\n\n" + modbrowser::cartpa.toUtf8() + "\n");
    App app;
    app.Event_Open();
    QCOMPARE(Globali::lingua, 2);
    QCOMPARE(lookIn(), QStringLiteral("Cerca in:"));
    clickFlag(true);
    QCOMPARE(lookIn(), QStringLiteral("Look in:"));
}

QTEST_MAIN(TestDialogLanguage)
#include "tst_dialoglanguage.moc"
