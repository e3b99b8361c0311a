// Saving a 60 MB document over a 60 MB one, synced to the disk: replaced by a
// new file renamed over it, and written in place as a file of two names is,
// its old content copied aside first. The folder is the build's temporary
// folder ($TMPDIR or /tmp), which must be on a disk for the figures to mean
// anything.

#include "platform/filewriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

constexpr qsizetype kSize = 60 * 1000 * 1000;

void save(benchmark::State &state, bool linked)
{
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("big.kq4")));
    const QByteArray old(kSize, 'o');
    const QByteArray next(kSize, 'n');
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(old) != kSize) {
        state.SkipWithError("cannot write the old document");
        return;
    }
    file.close();
    if (linked && ::link(path.constData(), (path + ".link").constData()) != 0) {
        state.SkipWithError("cannot link the old document");
        return;
    }
    const platform::FileWriter writer(path, QFile::encodeName(folder.path()), true);
    for (auto _ : state) {
        if (!writer.write(next)) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_SaveReplacing(benchmark::State &state)
{
    save(state, false);
}

void BM_SaveInPlace(benchmark::State &state)
{
    save(state, true);
}

} // namespace

BENCHMARK(BM_SaveReplacing)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SaveInPlace)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_MAIN();
