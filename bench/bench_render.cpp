// Rendering a reference document fitted to a 1920 by 1080 screen, beside
// filling a picture of the same size with one colour; the last line gives
// the ratio of the two. The worst document a user can make, every tile a
// pixel, is measured against the reference in time and in peak memory.

#include "benchsupport.h"

#include "core/globali.h"
#include "core/renderer.h"
#include "core/rowlist.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>

namespace {

using bench::loadDocument;
using bench::loadReferenceDocument;

PlainRowList g_rows;
PlainTextureView g_view;

// Every tile a pixel at full size: row 0's three tiles set the picture's
// width just inside the fit (1659 of 1660), and 1018 rows of one pixel fill
// its height (1019 of 1020) with 1659 tiles each.
void loadWorstDocument()
{
    loadDocument(1019, [](int r, Globali::Row &fields) {
        fields[0] = 0;
        fields[1] = 1;
        fields[2] = fields[3] = fields[4] = r == 0 ? 553 : 1;
        fields[5] = 0;
    });
}

// Kilobytes of the process's resident set, now or at its peak.
long residentKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// What one render adds to the resident set at its peak, in megabytes: the
// previous picture dropped and freed memory given back first, the peak mark
// reset, then one render.
double renderPeakMegabytes()
{
    Globali::disegno.reset();
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 0;
    clear.close();
    const long before = residentKilobytes("VmRSS:");
    Globali::visualizza(true);
    return double(residentKilobytes("VmHWM:") - before) / 1024.0;
}

std::map<std::string, double> g_peakMegabytes;
QSize g_referenceSize;

void renderDocument(benchmark::State &state, void (*load)(), const char *name)
{
    load();
    g_peakMegabytes[name] = renderPeakMegabytes();
    for (auto _ : state) {
        Globali::visualizza(true);
        benchmark::DoNotOptimize(Globali::disegno->constBits());
    }
    state.counters["width"] = g_view.width;
    state.counters["height"] = g_view.height;
    state.counters["peak_MB"] = g_peakMegabytes[name];
}

void BM_Render(benchmark::State &state)
{
    renderDocument(state, loadReferenceDocument, "BM_Render");
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_RenderWorst(benchmark::State &state)
{
    renderDocument(state, loadWorstDocument, "BM_RenderWorst");
}
BENCHMARK(BM_RenderWorst)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_Fill(benchmark::State &state)
{
    QImage picture(g_referenceSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        picture.fill(qRgb(127, 63, 63));
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::BenchServices services;
    platform::setServices(&services);
    Globali::initialise();
    Globali::setRowListProvider([]() -> RowList & { return g_rows; });
    Globali::setTextureViewProvider([]() -> TextureView & { return g_view; });
    loadReferenceDocument();
    Globali::visualizza(true);
    g_referenceSize = QSize(g_view.width, g_view.height);
    std::printf("reference picture %dx%d, %s\n", g_view.width, g_view.height, qPrintable(g_view.title));

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Processor);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    platform::setServices(nullptr);

    const double render = reporter.times["BM_Render"];
    const double fill = reporter.times["BM_Fill"];
    const double worst = reporter.times["BM_RenderWorst"];
    const double peak = g_peakMegabytes["BM_Render"];
    const double worstPeak = g_peakMegabytes["BM_RenderWorst"];
    if (render > 0 && worst > 0 && peak > 0)
        std::printf("worst document: median render %.3f ms (%.1f times the reference), peak memory %.1f MB "
                    "(%.2f times the reference's %.1f MB)\n",
                    worst, worst / render, worstPeak, worstPeak / peak, peak);
    if (render > 0 && fill > 0)
        std::printf("median render %.3f ms, fill %.3f ms, ratio render/fill %.2f\n", render, fill, render / fill);
    return 0;
}
