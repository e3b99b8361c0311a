// One step of the height slider of the reference document, as the main
// control window handles it (undo snapshot, stored measure, redraw, texture
// window updated and painted), beside the bare render of the same document;
// the last line gives the ratio of the two.

#include "benchsupport.h"

#include "core/globali.h"
#include "core/renderer.h"
#include "core/rowlist.h"
#include "editor/controls.h"
#include "editor/fintexture.h"
#include "editor/listbox.h"
#include "editor/start.h"
#include "shell/app.h"

#include <QApplication>
#include <QSlider>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

PlainRowList g_plainRows;
PlainTextureView g_plainView;

// The row whose height the slider moves.
constexpr int kRow = 3;

void BM_SliderStep(benchmark::State &state)
{
    Start &window = start();
    QSlider *track = window.Sliderh[1]->track();
    int height = Globali::dati[kRow][1];
    for (auto _ : state) {
        height = height == 150 ? 151 : 150;
        track->setValue(height);
        // The texture window paints what the step gave it.
        QApplication::processEvents();
        benchmark::DoNotOptimize(Globali::disegno->constBits());
    }
    if (!Globali::undoactive)
        state.SkipWithError("the step took no undo snapshot");
}
BENCHMARK(BM_SliderStep)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The same document rendered with no window to show it in.
void BM_Render(benchmark::State &state)
{
    Globali::setRowListProvider([]() -> RowList & { return g_plainRows; });
    Globali::setTextureViewProvider([]() -> TextureView & { return g_plainView; });
    for (auto _ : state) {
        Globali::visualizza(true);
        benchmark::DoNotOptimize(Globali::disegno->constBits());
    }
    App::current()->_MakeDefaultView();
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns at every resize of a fixed-size window.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "default.warning=false");
    QApplication application(argc, argv);
    const QTemporaryDir folder;
    bench::BenchServices services(folder.path());
    platform::setServices(&services);
    Globali::initialise();
    Globali::undosi = true;
    Globali::controllo = true;
    App app;
    app._MakeDefaultView();

    Start &window = start();
    window.show();
    fintexture().show();
    Globali::setRowListProvider([]() -> RowList & { return g_plainRows; });
    bench::loadReferenceDocument();
    app._MakeDefaultView();
    bench::loadReferenceDocument();
    window.ListBox1->setSelectedIndex(kRow);
    // The pointer rests on the height slider, as while the user drags it.
    window.tiro = 1;
    Globali::visualizza(true);
    QApplication::processEvents();
    std::printf("reference picture %dx%d, %s\n", fintexture().clientSize().width(),
                fintexture().clientSize().height(), qPrintable(fintexture().windowTitle()));

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double step = reporter.times["BM_SliderStep"];
    const double render = reporter.times["BM_Render"];
    if (step > 0 && render > 0)
        std::printf("median slider step %.3f ms, render %.3f ms, ratio step/render %.2f\n", step, render,
                    step / render);
    platform::setServices(nullptr);
    return 0;
}
