#include "documentrun.h"
#include "handoverrun.h"

#include "catalogue/modbrowser.h"
#include "core/globali.h"
#include "shell/preferences.h"

#include <QDir>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// A table row for each seed input of a fuzzer and each input it once failed
// on (a crash, a hang, a leak), as tests/fuzz/{corpus,findings}/<fuzzer> hold them.
void addInputsOf(const char *fuzzer)
{
    QTest::addColumn<QString>("path");
    for (const char *kind : {"corpus", "findings"}) {
        const QDir dir(QStringLiteral(ZELLARO_FUZZ_DATA "/%1/%2").arg(QLatin1String(kind), QLatin1String(fuzzer)));
        for (const QFileInfo &file : dir.entryInfoList(QDir::Files, QDir::Name))
            QTest::addRow("%s/%s", kind, qPrintable(file.fileName())) << file.filePath();
    }
}

std::optional<QByteArray> contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

// Each fuzzer's inputs run as the fuzzer runs them, in every build, so that
// what a sanitizer once caught stays caught. A document is read and rendered,
// and the texture window is left either showing the new picture at its own
// size or hidden.
class TestFuzzFindings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void renders_data();
    void renders();
    void handoverRequests_data();
    void handoverRequests();
    void preferences_data();
    void preferences();

private:
    std::unique_ptr<DocumentRun> m_run;
};

void TestFuzzFindings::initTestCase()
{
    m_run = std::make_unique<DocumentRun>();
}

void TestFuzzFindings::cleanupTestCase()
{
    m_run.reset();
}

void TestFuzzFindings::renders_data()
{
    addInputsOf("document");
}

void TestFuzzFindings::renders()
{
    QFETCH(QString, path);
    const std::optional<QByteArray> bytes = contents(path);
    QVERIFY(bytes);

    m_run->run(*bytes);

    const PlainTextureView &view = m_run->view();
    if (const Picture &picture = Globali::disegno) {
        QVERIFY(view.visible);
        QCOMPARE(view.backdrop, picture);
        QCOMPARE(QSize(view.width, view.height), picture->size());
    } else {
        QVERIFY(!view.visible);
    }
    if (modbrowser::disegnino)
        QVERIFY(!modbrowser::disegnino->isNull());
}

void TestFuzzFindings::handoverRequests_data()
{
    addInputsOf("handover");
}

// A seed is a request that a start sends; every input reads soundly.
void TestFuzzFindings::handoverRequests()
{
    QFETCH(QString, path);
    const std::optional<QByteArray> bytes = contents(path);
    QVERIFY(bytes);
    QVERIFY(handoverReadsSoundly(*bytes));
    if (path.contains(QLatin1String("/corpus/")))
        QCOMPARE(platform::RunningCopy::readRequest(*bytes).state, platform::RunningCopy::Request::State::Whole);
}

void TestFuzzFindings::preferences_data()
{
    addInputsOf("preferences");
}

// Only that it reads at all: the sanitizer build and the memory bound of the
// plain one catch the rest.
void TestFuzzFindings::preferences()
{
    QFETCH(QString, path);
    const std::optional<QByteArray> bytes = contents(path);
    QVERIFY(bytes);
    (void)Preferences::parse(*bytes);
}

QTEST_MAIN(TestFuzzFindings)
#include "tst_fuzzfindings.moc"
