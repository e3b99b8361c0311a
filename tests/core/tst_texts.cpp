/*
 * Checks Language's texts: every Text id has an English and an Italian version, both non-empty and
 * different yet alike in shape; Language::text without a language follows Globali::lingua, which
 * is English only when it is 1; and helpLineAfterSwitch chooses the help line shown after the
 * language changes. Each check is data-driven over all ids or over listed cases.
 */
#include "core/globali.h"
#include "core/language.h"

#include <QtTest>

using Language::Text;

namespace {
// The two versions of the start help, with '\r' separating their lines.
const QString kEnglishStart = QStringLiteral("Push <Add row>\rfor creating a new row of texture");
const QString kItalianStart = QStringLiteral("Scegli <Aggiungi fila>\rper creare una fila di texture");
} // namespace

// Needed so Text can serve as a QTest data column.
Q_DECLARE_METATYPE(Language::Text)

class TestTexts : public QObject {
    Q_OBJECT
private slots:
    void bothLanguages_data();
    void bothLanguages();
    void currentLanguageFollowsLingua_data();
    void currentLanguageFollowsLingua();
    void helpLineRule_data();
    void helpLineRule();
};

void TestTexts::bothLanguages_data()
{
    QTest::addColumn<Text>("id");
    // One row per id from 0 to Count - 1, named by its index and its English text.
    for (int k = 0; k < int(Text::Count); ++k) {
        const Text id = Text(k);
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(k).arg(Language::text(id, true)))) << id;
    }
}

// Each text is written out in both languages, shaped alike: the same number
// of lines and the same key hint, so a line or hint missing from one
// language, or a text left untranslated, shows here.
void TestTexts::bothLanguages()
{
    QFETCH(Text, id);
    const QString english = Language::text(id, true);
    const QString italian = Language::text(id, false);
    QVERIFY(!english.trimmed().isEmpty());
    QVERIFY(!italian.trimmed().isEmpty());
    // A text left untranslated would be equal in both languages and fail here.
    QCOMPARE_NE(english, italian);
    QCOMPARE(english.trimmed(), english);
    QCOMPARE(italian.trimmed(), italian);
    // '\r' separates lines, so both versions must have the same number of lines.
    QCOMPARE(italian.count(QLatin1Char('\r')), english.count(QLatin1Char('\r')));

    const QChar sign(Language::kCommandKeySign);
    QCOMPARE(italian.contains(sign), english.contains(sign));
    if (english.contains(sign))
        QCOMPARE(italian.right(4), english.right(4));
}

void TestTexts::currentLanguageFollowsLingua_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<bool>("english");
    QTest::newRow("1 English") << 1 << true;
    QTest::newRow("2 Italian") << 2 << false;
    QTest::newRow("0 Italian") << 0 << false;
    // Every value other than 1, including 0 and 7, gives Italian.
    QTest::newRow("7 Italian") << 7 << false;
}

void TestTexts::currentLanguageFollowsLingua()
{
    QFETCH(int, lingua);
    QFETCH(bool, english);
    Globali::lingua = lingua;
    QCOMPARE(Language::isEnglish(), english);
    // The flagless call must return the same text as asking for that language explicitly.
    for (int k = 0; k < int(Text::Count); ++k)
        QCOMPARE(Language::text(Text(k)), Language::text(Text(k), english));
}

void TestTexts::helpLineRule_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty, to English") << QString() << true << kEnglishStart;
    QTest::newRow("empty, to Italian") << QString() << false << kItalianStart;
    // The other language's start text is replaced by this language's start text, just as an empty
    // line is.
    QTest::newRow("Italian start, to English") << kItalianStart << true << kEnglishStart;
    QTest::newRow("English start, to Italian") << kEnglishStart << false << kItalianStart;
    // A line already showing this language's start text becomes the plain help word.
    QTest::newRow("own start, English") << kEnglishStart << true << "Help";
    QTest::newRow("own start, Italian") << kItalianStart << false << "Aiuto";
    QTest::newRow("row list text, to English")
        << "Usa i controlli in basso per cambiare\rmisure, colori e textures" << true << "Help";
    QTest::newRow("other text, to Italian") << "Help" << false << "Aiuto";
    // Without its '\r' the text is not recognised as the start help and counts as any other text.
    QTest::newRow("start help without its line break")
        << "Push <Add row> for creating a new row of texture" << false << "Aiuto";
}

void TestTexts::helpLineRule()
{
    QFETCH(QString, current);
    QFETCH(bool, english);
    QFETCH(QString, expected);
    QCOMPARE(Language::helpLineAfterSwitch(current, english), expected);
}

QTEST_APPLESS_MAIN(TestTexts)
#include "tst_texts.moc"
