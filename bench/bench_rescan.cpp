// Rescanning a catalogue folder of copies of the reference document, on all
// cores and on one thread, for 200 and 2,000 entries. The last lines give the
// entries per second and the speed-up of the parallel rescan over the
// single-threaded one, measured in the same run.

#include "benchsupport.h"

#include "catalogue/modbrowser.h"
#include "core/documentfile.h"
#include "core/globali.h"
#include "core/rowlist.h"
#include "platform/picturecache.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Builds two folders of identical copies of the reference document in a temporary application
// folder, then times how long modbrowser::scanFolder takes to read each folder back. Each case
// runs with either the global thread pool or no pool. MedianReporter keeps every case's median
// wall time, keyed by its argument string. main turns those medians into entries per second and a
// parallel speed-up. The row-list provider and services are installed before anything loads or
// scans.
PlainRowList g_rows;
QString g_appFolder;

// The reference document as its file holds it.
QByteArray referenceDocument()
{
    // This fills the global document that DocumentFile::write serialises, so the row-list provider
    // must already be installed.
    bench::loadReferenceDocument();
    return DocumentFile::write(Globali::dati, Globali::fmappa, Globali::qdati);
}

QString folderOf(int entries)
{
    // For example, 200 entries gives "<app folder>/copies200".
    return QStringLiteral("%1/copies%2").arg(g_appFolder).arg(entries);
}

void makeFolder(int entries, const QByteArray &document)
{
    const QString folder = folderOf(entries);
    QDir().mkpath(folder);
    for (int k = 0; k < entries; ++k) {
        // The index is zero-padded to four digits, giving t0000.kq4 up to t1999.kq4, so the names
        // sort in index order.
        QFile file(QStringLiteral("%1/t%2.kq4").arg(folder).arg(k, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    }
}

// Arguments: the number of entries, then 1 for all cores or 0 for this thread.
void BM_Rescan(benchmark::State &state)
{
    const int entries = int(state.range(0));
    // A null pool makes scanFolder work on the calling thread.
    QThreadPool *pool = state.range(1) ? QThreadPool::globalInstance() : nullptr;
    const platform::FolderItem folder = *platform::FolderItem::fromPath(folderOf(entries));
    for (auto _ : state) {
        // A fresh cache each iteration keeps pictures from an earlier pass from shortening the
        // next one.
        platform::PictureCache cache;
        const modbrowser::Scan scan = modbrowser::scanFolder(folder, pool, cache);
        // A failed write in makeFolder would surface here as a short or incomplete scan.
        if (int(scan.thumbnails.size()) != entries || !scan.thumbnails.back())
            state.SkipWithError("the rescan missed entries");
        benchmark::DoNotOptimize(scan.thumbnails.data());
    }
    // The rate reported is entries times iterations, divided by the measured time.
    state.counters["entries/s"] = benchmark::Counter(double(entries), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Rescan)
    ->ArgsProduct({{200, 2000}, {1, 0}})
    ->ArgNames({"entries", "parallel"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Keeps each case's median wall time, in seconds.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.args] = run.real_accumulated_time / double(run.iterations);
        }
    }
    std::map<std::string, double> medians; // by "entries:N/parallel:P"
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    g_appFolder = folder.path();
    bench::BenchServices services(g_appFolder);
    platform::setServices(&services);
    Globali::initialise();
    // This must come before referenceDocument(), which adds lines to the row list.
    Globali::setRowListProvider([]() -> RowList & { return g_rows; });
    const QByteArray document = referenceDocument();
    makeFolder(200, document);
    makeFolder(2000, document);

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    platform::setServices(nullptr);

    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    for (int entries : {200, 2000}) {
        const std::string key = "entries:" + std::to_string(entries);
        const double parallel = reporter.medians[key + "/parallel:1"];
        const double single = reporter.medians[key + "/parallel:0"];
        if (parallel > 0 && single > 0)
            std::printf("rescan of %d entries: median %.3f s on %d threads, %.0f entries/s; single-threaded "
                        "%.3f s, %.0f entries/s; speed-up %.2fx\n",
                        entries, parallel, threads, entries / parallel, single, entries / single, single / parallel);
    }
    return 0;
}
