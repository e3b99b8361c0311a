#pragma once

#include "core/builtinpictures.h"
#include "core/globali.h"
#include "core/rowlist.h"
#include "platform/services.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <string>

// What the benchmarks share: a desktop that answers only the screen size and
// the application's folder, and the documents they measure.
namespace bench {

class BenchServices : public platform::Services {
public:
    explicit BenchServices(const QString &appFolder = {}) : m_appFolder(appFolder) {}
    std::optional<QColor> chooseColor(const QString &, const QColor &) override { return {}; }
    std::optional<platform::FolderItem> openFile(const QString &, const QString &) override { return {}; }
    std::optional<platform::FolderItem> saveFile(const QString &, const QString &) override { return {}; }
    std::optional<platform::FolderItem> openPicture(const QString &, const QString &) override { return {}; }
    std::optional<platform::FolderItem> selectFolder(const QString &) override { return {}; }
    void messageBox(const QString &) override {}
    bool confirm(const QString &) override { return false; }
    void beep() override {}
    bool openUrl(const QString &) override { return false; }
    std::optional<platform::PictureTarget> exportFile(const QString &, const QString &) override { return {}; }
    QSize screenSize() override { return {1920, 1080}; }
    QString appFolder() override { return m_appFolder; }

private:
    QString m_appFolder;
};

// Makes the document in memory one of rows whose measures the given function
// sets, every slot with a built-in texture, tiles of all three shapes; the
// row list (its provider installed first) gets its lines.
inline void loadDocument(int rows, const std::function<void(int, Globali::Row &)> &measures)
{
    for (int n = 1; n <= 22; ++n)
        Globali::texture[size_t(n)] = BuiltinPictures::textureNumber(n);
    Globali::resizeRows(rows);
    Globali::qdati = rows - 1;
    Globali::rowList().removeAll();
    const int shapes[] = {0, 1, 20, 0, 50, 1, 100};
    for (int r = 0; r < rows; ++r) {
        Globali::Row fields = Globali::newRowFields();
        measures(r, fields);
        for (int k = 0; k < 3; ++k)
            fields[size_t(21 + k)] = shapes[(r + k) % 7];
        Globali::dati[size_t(r)] = fields;
        for (int slot = 0; slot < Globali::kSlots; ++slot) {
            const int n = (5 * r + slot) % 22 + 1;
            Globali::mappa[size_t(r)][size_t(slot)] = Globali::texture[size_t(n)];
            Globali::fmappa[size_t(r)][size_t(slot)] = Globali::kBuiltinPrefix + QString::number(n);
        }
        Globali::rowList().addLine(Globali::rowLine(fields[1]));
    }
    Globali::zoom = 1;
    Globali::ruotato = false;
    Globali::nometexture = QStringLiteral("Reference");
}

// The reference document: twelve rows of tiles a few hundred pixels wide.
inline void loadReferenceDocument()
{
    loadDocument(12, [](int r, Globali::Row &fields) {
        fields[0] = 6;
        fields[1] = 100 + 10 * r;
        fields[2] = r == 0 ? 1100 : 300 + 37 * r;
        fields[3] = r == 0 ? 900 : 420 + 23 * r;
        fields[4] = r == 0 ? 1000 : 520 + 11 * r;
        fields[5] = (13 * r) % 90;
    });
}

// Keeps each benchmark's median time per iteration, in milliseconds, for the
// ratio (a single run's time when repetitions are turned off): wall time, or
// processor time where the waits for a core on a shared machine, which
// neither side of the ratio asks for, must not count.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Wall, Processor };
    explicit RatioReporter(Clock clock = Clock::Wall) : m_clock(clock) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !times.count(run.run_name.function_name)))
                times[run.run_name.function_name] =
                    m_clock == Clock::Wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        }
    }
    std::map<std::string, double> times;

private:
    Clock m_clock;
};

} // namespace bench
