#include "shell/preferences.h"

#include <cstddef>
#include <cstdint>

// Any bytes as the preferences file: the reader must neither crash, hang nor
// grow without bound, which the fuzzer's limits and sanitizers watch.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)Preferences::parse(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
