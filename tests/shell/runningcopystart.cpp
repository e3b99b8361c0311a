// A start of the program reduced to its running-copy step, for tests that
// need real processes: "runningcopystart FOLDER HEX..." starts on the
// application folder FOLDER with the document paths given as hex bytes. It
// prints how the start ended (running, handed, no channel, no answer,
// foreign, unsafe); a running copy then prints "got" and the hex bytes of
// every path handed to it, one line each, and ends when its standard input is
// closed.

#include "platform/runningcopy.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    QList<QByteArray> paths;
    for (int i = 2; i < argc; ++i)
        paths << QByteArray::fromHex(argv[i]);
    platform::RunningCopy running(QString::fromLocal8Bit(argv[1]));
    const char *outcome = "running";
    switch (running.start(paths)) {
    case platform::RunningCopy::Start::Running:
        break;
    case platform::RunningCopy::Start::HandedOver:
        outcome = "handed";
        break;
    case platform::RunningCopy::Start::NoChannel:
        outcome = "no channel";
        break;
    case platform::RunningCopy::Start::NoAnswer:
        outcome = "no answer";
        break;
    case platform::RunningCopy::Start::ForeignChannel:
        outcome = "foreign";
        break;
    case platform::RunningCopy::Start::LockUnsafe:
        outcome = "unsafe";
        break;
    }
    std::printf("%s\n", outcome);
    std::fflush(stdout);
    if (qstrcmp(outcome, "running") != 0)
        return 0;
    QObject::connect(&running, &platform::RunningCopy::documentsRequested, [](const QList<QByteArray> &got) {
        for (const QByteArray &path : got)
            std::printf("got %s\n", path.toHex().constData());
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return application.exec();
}
