#include "shell/application.h"

#include "core/globali.h"

#include "fakeservices.h"

#include <QTest>
#include <QTimer>
#include <stdexcept>

// The unhandled-exception report: an exception escaping an event handler
// ends the run with a report and a failure status, instead of crossing Qt's
// event loop.
class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void escapingExceptionIsReported_data();
    void escapingExceptionIsReported();
    void exceptionDuringReportEndsRun();
};

void TestApplication::escapingExceptionIsReported_data()
{
    QTest::addColumn<int>("lingua");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("message");
    QTest::newRow("std::exception")
        << 1 << true << QStringLiteral("An unexpected error ended Zellaro.\rrow list missing");
    QTest::newRow("unknown kind") << 1 << false << QStringLiteral("An unexpected error ended Zellaro.");
    QTest::newRow("unknown kind, Italian") << 2 << false << QStringLiteral("Un errore imprevisto ha chiuso Zellaro.");
}

void TestApplication::escapingExceptionIsReported()
{
    QFETCH(int, lingua);
    QFETCH(bool, standard);
    QFETCH(QString, message);
    Globali::lingua = lingua;
    FakeServices services;
    bool after = false;
    QTimer::singleShot(0, qApp, [standard] {
        if (standard)
            throw std::runtime_error("row list missing");
        throw 42;
    });
    QTimer::singleShot(5000, qApp, [&after] { after = true; });
    QCOMPARE(qApp->exec(), 1);
    QCOMPARE(services.messages, QStringList{message});
    QVERIFY(!after);
}

void TestApplication::exceptionDuringReportEndsRun()
{
    // The report runs the platform's message box, during which events go on;
    // one more exception there must neither report again nor keep the run.
    struct ThrowingAgain : FakeServices {
        void messageBox(const QString &text) override
        {
            FakeServices::messageBox(text);
            QTimer::singleShot(0, qApp, [] { throw std::runtime_error("again"); });
            QCoreApplication::processEvents();
        }
    } services;
    QTimer::singleShot(0, qApp, [] { throw std::runtime_error("first"); });
    QCOMPARE(qApp->exec(), 1);
    QCOMPARE(services.messages.size(), 1);
}

int main(int argc, char *argv[])
{
    Application application(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
