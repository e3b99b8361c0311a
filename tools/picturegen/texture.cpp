/*
 * Deterministic, periodic texture toolkit. The integer hash drives hash01, which supplies gradient
 * angles for lattice noise and site offsets for Voronoi. fbm and turbulence sum noise octaves,
 * each doubling the lattice frequency. Lattice indices are wrapped modulo the cell count, so
 * shifting u or v by 1 reaches the same lattice data. render maps each pixel (optionally
 * supersampled) to u, v and averages shader calls; HeightMap caches a wrapped grid of heights and
 * derives a lighting factor from neighbour differences.
 */
#include "texture.h"

#include <algorithm>
#include <cmath>

namespace pg {

std::uint32_t hash(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    std::uint32_t h = 0x9e3779b9u;
    for (std::uint32_t k : {a, b, c, d}) {
        h ^= k + 0x7f4a7c15u + (h << 6) + (h >> 2);
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        h *= 0xc2b2ae35u;
        h ^= h >> 16;
    }
    return h;
}

double hash01(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    // Keeps the top 24 bits and scales by 2^-24, so the result lies in [0, 1); the maximum hash
    // gives 16777215/16777216.
    return (hash(a, b, c, d) >> 8) * (1.0 / 16777216.0);
}

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

double smoothstep(double e0, double e1, double x)
{
    // t is x's clamped position between the edges; the cubic 3t²−2t³ has zero slope at both ends,
    // and a midpoint x gives 0.5.
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }
double fract(double x) { return x - std::floor(x); }

Col operator+(Col a, Col b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Col operator*(Col a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Col mix(Col a, Col b, double t) { return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)}; }
Col rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

QRgb toRgb(Col c, double alpha)
{
    // Clamps before scaling and rounds to nearest, so 0.5 becomes 128 and out-of-range channels
    // saturate at 0 or 255.
    auto q = [](double x) { return int(std::lround(clamp01(x) * 255.0)); };
    return qRgba(q(c.r), q(c.g), q(c.b), q(alpha));
}

namespace {

// Keeps negative indices in [0, n), e.g. wrap(-1, 4) = 3, which makes lattice lookups periodic.
int wrap(int i, int n) { return ((i % n) + n) % n; }

double grad(int ix, int iy, int fx, int fy, std::uint32_t seed, double dx, double dy)
{
    // The angle comes from wrapped cell coordinates, so gradients repeat every fx by fy cells; the
    // return value is the unit gradient dotted with the offset.
    const double a = hash01(std::uint32_t(wrap(ix, fx)), std::uint32_t(wrap(iy, fy)), seed) * 2 * kPi;
    return std::cos(a) * dx + std::sin(a) * dy;
}

// Quintic 6t⁵−15t⁴+10t³: first and second derivatives vanish at 0 and 1, hiding cell borders.
double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

} // namespace

double noise(double u, double v, int fx, int fy, std::uint32_t seed)
{
    const double x = u * fx, y = v * fy;
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double dx = x - ix, dy = y - iy;
    const double n00 = grad(ix, iy, fx, fy, seed, dx, dy);
    const double n10 = grad(ix + 1, iy, fx, fy, seed, dx - 1, dy);
    const double n01 = grad(ix, iy + 1, fx, fy, seed, dx, dy - 1);
    const double n11 = grad(ix + 1, iy + 1, fx, fy, seed, dx - 1, dy - 1);
    const double sx = fade(dx), sy = fade(dy);
    // Bilinear blend of the four corner contributions with faded weights; the 1.414 factor widens
    // the output toward [-1, 1].
    return 1.414 * lerp(lerp(n00, n10, sx), lerp(n01, n11, sx), sy);
}

double fbm(double u, double v, int fx, int fy, int octaves, std::uint32_t seed, double gain)
{
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // fx << o doubles the frequency per octave, and each octave gets its own seed. With gain
        // 0.5 and three octaves, norm is 1.75.
        sum += amp * noise(u, v, fx << o, fy << o, seed + std::uint32_t(o) * 101u);
        norm += amp;
        amp *= gain;
    }
    return sum / norm;
}

double turbulence(double u, double v, int f, int octaves, std::uint32_t seed)
{
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // abs folds noise to non-negative values; the gain is fixed at 0.5.
        sum += amp * std::abs(noise(u, v, f << o, f << o, seed + std::uint32_t(o) * 131u));
        norm += amp;
        amp *= 0.5;
    }
    return sum / norm;
}

Cell voronoi(double u, double v, int n, std::uint32_t seed, double jitter)
{
    const double x = u * n, y = v * n;
    const int cx = int(std::floor(x)), cy = int(std::floor(y));
    Cell c;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            // Wrapped indices feed only the hashes; px and py use unwrapped cell positions, so
            // distances stay continuous across the tile edge.
            const auto gx = std::uint32_t(wrap(cx + i, n)), gy = std::uint32_t(wrap(cy + j, n));
            const double px = cx + i + 0.5 + jitter * (hash01(gx, gy, seed, 1) - 0.5);
            const double py = cy + j + 0.5 + jitter * (hash01(gx, gy, seed, 2) - 0.5);
            const double dx = x - px, dy = y - py;
            const double d = std::sqrt(dx * dx + dy * dy);
            // A new nearest site demotes the old f1 to f2; hash salts 1, 2 and 3 keep the x
            // offset, y offset and id independent.
            if (d < c.f1) {
                c.f2 = c.f1;
                c.f1 = d;
                c.dx = dx;
                c.dy = dy;
                c.id = hash(gx, gy, seed, 3);
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    }
    return c;
}

QImage render(int w, int h, const Shader &shader, int ss)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            Col sum;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    // Sample centres sit at (sx+0.5)/ss within the pixel, e.g. offsets 0.25 and
                    // 0.75 when ss is 2.
                    const double u = (x + (sx + 0.5) / ss) / w;
                    const double v = (y + (sy + 0.5) / ss) / h;
                    sum = sum + shader(u, v, x, y);
                }
            }
            line[x] = toRgb(sum * (1.0 / (ss * ss)));
        }
    }
    return img;
}

HeightMap::HeightMap(int w, int h, const std::function<double(double, double)> &fn)
    : w_(w), h_(h), data_(std::size_t(w) * std::size_t(h))
{
    // Row-major storage, sampled at pixel centres like render.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data_[std::size_t(y) * std::size_t(w) + std::size_t(x)] = fn((x + 0.5) / w, (y + 0.5) / h);
}

double HeightMap::at(int x, int y) const
{
    // Wrapping makes border neighbours read from the opposite edge, so lighting tiles too.
    return data_[std::size_t(wrap(y, h_)) * std::size_t(w_) + std::size_t(wrap(x, w_))];
}

double HeightMap::light(int x, int y, double strength) const
{
    // Slope towards the top-left light: positive where the surface faces it.
    const double sx = at(x + 1, y) - at(x - 1, y);
    const double sy = at(x, y + 1) - at(x, y - 1);
    // Flat ground gives exactly 1.0; for example, sx+sy = 0.2 with strength 2 gives 1.2.
    return 1.0 + strength * (sx + sy) * 0.5;
}

} // namespace pg
