#include "documentrun.h"

#include "catalogue/modbrowser.h"
#include "core/globali.h"

#include <QDir>
#include <QtTest>
#include <memory>

// Every seed document of the fuzzer and every input it once failed on (a
// crash, a hang, a leak) is read and rendered as the fuzzer does it, and the
// texture window is left either showing the new picture at its own size or
// hidden.
class TestFuzzFindings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void renders_data();
    void renders();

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
    QTest::addColumn<QString>("path");

    for (const char *folder : {"corpus", "findings"}) {
        const QDir dir(QStringLiteral(ZELLARO_FUZZ_DATA "/") + QLatin1String(folder));
        for (const QFileInfo &file : dir.entryInfoList(QDir::Files, QDir::Name))
            QTest::addRow("%s/%s", folder, qPrintable(file.fileName())) << file.filePath();
    }
}

void TestFuzzFindings::renders()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));

    m_run->run(file.readAll());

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

QTEST_MAIN(TestFuzzFindings)
#include "tst_fuzzfindings.moc"
