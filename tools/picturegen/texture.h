#pragma once

// Deterministic, tileable building blocks for the procedural pictures.
// Texture coordinates u, v run over [0, 1); every function here repeats with
// period 1 in both, so textures built only from them tile seamlessly.

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

namespace pg {

constexpr double kPi = 3.14159265358979323846;

// Integer hash; our own so output never depends on a library's RNG.
std::uint32_t hash(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0, std::uint32_t d = 0);
double hash01(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0, std::uint32_t d = 0);

double clamp01(double x);
double smoothstep(double e0, double e1, double x);
double lerp(double a, double b, double t);
double fract(double x);

struct Col {
    double r = 0, g = 0, b = 0;
};
Col operator+(Col a, Col b);
Col operator*(Col a, double k);
Col mix(Col a, Col b, double t);
Col rgb(int r, int g, int b);
QRgb toRgb(Col c, double alpha = 1.0);

// Periodic gradient noise, roughly in [-1, 1]. fx, fy are whole numbers of
// lattice cells across the tile.
double noise(double u, double v, int fx, int fy, std::uint32_t seed);
// Fractal sum of octaves; each octave doubles the frequency.
double fbm(double u, double v, int fx, int fy, int octaves, std::uint32_t seed, double gain = 0.5);
// Sum of |noise|, the classic marble turbulence, in [0, ~1].
double turbulence(double u, double v, int f, int octaves, std::uint32_t seed);

struct Cell {
    double f1 = 1e9, f2 = 1e9;   // distances to the nearest / second site, in cell units
    double dx = 0, dy = 0;       // offset from the nearest site to the point
    std::uint32_t id = 0;        // stable id of the nearest site
};
// Periodic Voronoi over an n x n jittered grid.
Cell voronoi(double u, double v, int n, std::uint32_t seed, double jitter = 0.85);

using Shader = std::function<Col(double u, double v, int x, int y)>;
// ss > 1 averages ss x ss samples per pixel for clean edges.
QImage render(int w, int h, const Shader &shader, int ss = 1);

// Height field sampled per pixel, with lighting from the top-left.
class HeightMap {
public:
    HeightMap(int w, int h, const std::function<double(double u, double v)> &fn);
    double at(int x, int y) const;
    // Lambert-like factor around 1.0; strength scales the slope.
    double light(int x, int y, double strength) const;

private:
    int w_, h_;
    std::vector<double> data_;
};

} // namespace pg
