// Rendering a reference document fitted to a 1920 by 1080 screen, beside
// filling a picture of the same size with one colour; the last line gives
// the ratio of the two.

#include "core/builtinpictures.h"
#include "core/globali.h"
#include "core/renderer.h"
#include "core/rowlist.h"
#include "platform/services.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// The desktop as the renderer sees it: only the screen size is asked for.
class BenchServices : public platform::Services {
public:
    std::optional<QColor> chooseColor(const QString &, const QColor &) override { return {}; }
    std::optional<platform::FolderItem> openFile(const QString &) override { return {}; }
    std::optional<platform::FolderItem> saveFile(const QString &, const QString &) override { return {}; }
    std::optional<platform::FolderItem> selectFolder() override { return {}; }
    void messageBox(const QString &) override {}
    void beep() override {}
    bool openUrl(const QString &) override { return false; }
    bool exportPicture(const QImage &) override { return false; }
    QSize screenSize() override { return {1920, 1080}; }
    QString appFolder() override { return {}; }
};

PlainRowList g_rows;
PlainTextureView g_view;

// Twelve rows, every slot with a built-in texture, tiles of all three shapes.
void loadReferenceDocument()
{
    for (int n = 1; n <= 22; ++n)
        Globali::texture[size_t(n)] = BuiltinPictures::textureNumber(n);
    const int rows = 12;
    Globali::resizeRows(rows);
    Globali::qdati = rows - 1;
    g_rows.removeAll();
    const int shapes[] = {0, 1, 20, 0, 50, 1, 100};
    for (int r = 0; r < rows; ++r) {
        Globali::Row fields = Globali::newRowFields();
        fields[0] = 6;
        fields[1] = 100 + 10 * r;
        fields[2] = r == 0 ? 1100 : 300 + 37 * r;
        fields[3] = r == 0 ? 900 : 420 + 23 * r;
        fields[4] = r == 0 ? 1000 : 520 + 11 * r;
        fields[5] = (13 * r) % 90;
        for (int k = 0; k < 3; ++k)
            fields[size_t(21 + k)] = shapes[(r + k) % 7];
        Globali::dati[size_t(r)] = fields;
        for (int slot = 0; slot < Globali::kSlots; ++slot) {
            const int n = (5 * r + slot) % 22 + 1;
            Globali::mappa[size_t(r)][size_t(slot)] = Globali::texture[size_t(n)];
            Globali::fmappa[size_t(r)][size_t(slot)] = Globali::kBuiltinPrefix + QString::number(n);
        }
        g_rows.addLine(Globali::rowLine(fields[1]));
    }
    Globali::zoom = 1;
    Globali::ruotato = false;
    Globali::nometexture = QStringLiteral("Reference");
}

void BM_Render(benchmark::State &state)
{
    for (auto _ : state) {
        Globali::visualizza(true);
        benchmark::DoNotOptimize(Globali::disegno->constBits());
    }
    state.counters["width"] = g_view.width;
    state.counters["height"] = g_view.height;
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_Fill(benchmark::State &state)
{
    QImage picture(g_view.width, g_view.height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        picture.fill(qRgb(127, 63, 63));
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Keeps each benchmark's median time per iteration, in milliseconds, for the
// ratio (a single run's time when repetitions are turned off).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !times.count(run.run_name.function_name)))
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BenchServices services;
    platform::setServices(&services);
    Globali::initialise();
    Globali::setRowListProvider([]() -> RowList & { return g_rows; });
    Globali::setTextureViewProvider([]() -> TextureView & { return g_view; });
    loadReferenceDocument();
    Globali::visualizza(true);
    std::printf("reference picture %dx%d, %s\n", g_view.width, g_view.height, qPrintable(g_view.title));

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    platform::setServices(nullptr);

    const double render = reporter.times["BM_Render"];
    const double fill = reporter.times["BM_Fill"];
    if (render > 0 && fill > 0)
        std::printf("median render %.3f ms, fill %.3f ms, ratio render/fill %.2f\n", render, fill, render / fill);
    return 0;
}
