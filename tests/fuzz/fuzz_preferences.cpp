#include "shell/preferences.h"

#include "platform/textstream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any bytes as the preferences file: the reader must neither crash, hang nor
// grow without bound, which the fuzzer's limits and sanitizers watch. The
// same bytes as a catalogue folder's name must read back as they were saved.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const Preferences::Values read = Preferences::parse(bytes);

    const Preferences::Values saved{read.lingua, QString::fromUtf8(bytes)};
    if (saved.cartpa.toUtf8().size() < platform::LineReader::kMaxLineBytes) {
        const Preferences::Values back = Preferences::parse(Preferences::format(saved));
        if (back.lingua != saved.lingua || back.cartpa != saved.cartpa)
            std::abort();
    }
    return 0;
}
