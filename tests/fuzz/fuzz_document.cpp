#include "documentrun.h"

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

namespace {
// Both live for the whole run; the fuzzer ends by exiting.
QGuiApplication *application = nullptr;
DocumentRun *documentRun = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The fuzzer's own arguments are not the application's.
    static int argc = 1;
    static char name[] = "fuzz_document";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QGuiApplication(argc, argv);
    documentRun = new DocumentRun;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    documentRun->run(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
