/*
 * Aborts on any input that handoverReadsSoundly rejects, so the fuzzer records it.
 */
#include "handoverrun.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!handoverReadsSoundly(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size))))
        std::abort();
    return 0;
}
