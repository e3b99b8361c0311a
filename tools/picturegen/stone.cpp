// Concretes and rocks.

#include "pictures.h"
#include "texture.h"

#include <array>
#include <cmath>

namespace pg {

namespace {

// Every texture in this file is a square of this many pixels on a side.
constexpr int N = kTextureSize;

Col grey(double g) { return {g, g, g}; }

// Per-pixel grain; the amplitude is kept low because it costs PNG size.
double grain(int x, int y, std::uint32_t seed, double amp)
{
    // Uses integer pixel coordinates, so the grain changes from pixel to pixel regardless of u and
    // v. It is centred on zero with a spread of amp.
    return amp * (hash01(std::uint32_t(x), std::uint32_t(y), seed) - 0.5);
}

// Small round holes, shadowed on the upper-left inside edge.
// Returns a brightness change (0 outside a pore).
double pores(double u, double v, int n, double chance, double rMin, double rMax, std::uint32_t seed)
{
    // Only cells whose id hash is at or below chance get a pore, with a per-cell radius between
    // rMin and rMax. A pore covers points where c.f1 is below r and reaches full depth once c.f1
    // falls to 0.75r.
    const Cell c = voronoi(u, v, n, seed);
    if (hash01(c.id, 1) > chance)
        return 0;
    const double r = lerp(rMin, rMax, hash01(c.id, 2));
    if (c.f1 > r)
        return 0;
    const double edge = smoothstep(r, r * 0.75, c.f1);
    const double facing = (c.dx + c.dy) / r; // lit inner wall faces bottom-right
    // With facing 0 the change is -0.32, a darkening. Positive facing reduces it, for example to
    // -0.18 at facing 1.
    return edge * (-0.32 + 0.14 * facing);
}

Col fineSpeckle(double u, double v, int x, int y)
{
    // A mid grey with broad and medium mottling.
    double g = 0.60 + 0.05 * fbm(u, v, 4, 4, 5, 10) + 0.03 * noise(u, v, 48, 48, 11);
    const Cell sand = voronoi(u, v, 72, 12);
    // In each of the 72-per-tile cells a grain may appear below a per-cell threshold of
    // 0.22..0.32. Half of the grains darken by 0.16, about 30 percent lighten by 0.1 and the rest
    // darken by 0.05.
    if (sand.f1 < 0.22 + 0.1 * hash01(sand.id, 1)) {
        const double t = hash01(sand.id, 2);
        g += t < 0.5 ? -0.16 : t < 0.8 ? 0.1 : -0.05;
    }
    g += grain(x, y, 13, 0.05);
    // The small per-channel offset tints the grey slightly warm.
    return grey(g) + Col{0.005, 0.004, -0.01};
}

Col aggregate(double u, double v, int x, int y)
{
    static const std::array<Col, 6> stones = {rgb(120, 112, 104), rgb(196, 188, 172), rgb(82, 80, 78),
                                              rgb(150, 118, 96), rgb(220, 218, 210), rgb(140, 140, 136)};
    Col c = grey(0.55 + 0.05 * fbm(u, v, 4, 4, 4, 20) + grain(x, y, 21, 0.06));
    const double wob = 0.06 * noise(u, v, 24, 24, 22);
    // Layer 0 is a dense field of small stones, keeping only cells whose hash is at most 0.55.
    // Layer 1 is 8 larger stones, all kept. Layer 1 runs second, so large stones cover small ones.
    for (int layer = 0; layer < 2; ++layer) {
        const int n = layer == 0 ? 26 : 8;
        const Cell p = voronoi(u, v, n, 23 + std::uint32_t(layer), 0.7);
        if (layer == 0 && hash01(p.id, 1) > 0.55)
            continue;
        const double r = layer == 0 ? 0.22 + 0.12 * hash01(p.id, 2) : 0.3 + 0.14 * hash01(p.id, 2);
        // wob shifts the distance with noise so stone outlines are not circles.
        const double d = p.f1 + wob;
        if (d < r) {
            // dome is 1 at the stone centre and 0 at its rim. lit adds that dome and the p.dx +
            // p.dy lighting to the stone's colour.
            const double dome = std::sqrt(std::max(0.0, 1 - (d / r) * (d / r)));
            const double lit = 0.8 + 0.25 * dome - 0.25 * (p.dx + p.dy) / r;
            const Col base = stones[hash(p.id, 3) % stones.size()];
            c = base * (lit + 0.06 * noise(u, v, 64, 64, 24));
        } else if (d < r * 1.15) {
            // The shadow factor rises from 0.75 at d = r to 1.0 at d = 1.15r.
            c = c * (0.75 + 0.25 * (d - r) / (0.15 * r)); // shadow ring around each stone
        }
    }
    return c;
}

Col smoothPores(double u, double v, int x, int y)
{
    double g = 0.7 + 0.08 * fbm(u, v, 3, 3, 5, 30) + grain(x, y, 31, 0.025);
    // Two pore sizes stack: 14 larger cells per tile with a 55 percent chance, and 36 smaller ones
    // with 35 percent.
    g += pores(u, v, 14, 0.55, 0.08, 0.22, 32) + pores(u, v, 36, 0.35, 0.1, 0.2, 33);
    return grey(g) + Col{0.0, 0.0, 0.01};
}

Col weathered(double u, double v, int x, int y)
{
    Col c = grey(0.64 + 0.05 * fbm(u, v, 4, 4, 4, 40) + 0.03 * fbm(u, v, 16, 16, 2, 47) + grain(x, y, 41, 0.05));
    // Dirt washed down by rain: long vertical streaks, stronger in places.
    const double streak = fbm(u, v, 16, 1, 4, 42) * (0.6 + 0.6 * fbm(u, v, 2, 2, 3, 48));
    c = c * (1 - 0.3 * smoothstep(0.0, 0.45, streak));
    const double damp = fbm(u, v, 3, 3, 6, 43, 0.65);
    // Damp patches blend toward a dark green-grey, up to 60 percent.
    c = mix(c, rgb(84, 88, 76), 0.6 * smoothstep(0.05, 0.45, damp));
    // Rust runs below hidden rebar.
    const double rust = fbm(u, v, 6, 1, 4, 44) + 0.5 * fbm(u, v, 2, 2, 3, 45);
    c = mix(c, rgb(142, 92, 56), 0.55 * smoothstep(0.3, 0.6, rust));
    const double bloom = fbm(u, v, 5, 5, 4, 46);
    // Broad light patches blend toward off-white, up to 45 percent.
    return mix(c, rgb(226, 226, 218), 0.45 * smoothstep(0.3, 0.6, bloom));
}

Col boardFormed(double u, double v, int x, int y)
{
    constexpr int planks = 5;
    // Five planks down v. t is the 0..1 position within the current plank.
    const double pv = v * planks;
    const auto plank = std::uint32_t(int(pv));
    const double t = fract(pv);
    double g = 0.6 + 0.1 * (hash01(plank, 50) - 0.5) + grain(x, y, 51, 0.03);
    // Grain of the formwork boards printed into the concrete.
    const double rings = fract(t * 3 + hash01(plank, 56) * 3 + 1.4 * fbm(u, v, 2, planks * 2, 4, 52 + plank));
    g -= 0.08 * smoothstep(0.12, 0.0, std::abs(rings - 0.5) - 0.05);
    g += 0.035 * noise(u, v, 6, 64, 53);
    // The first 2.5 percent of each plank is a dark joint line, and the next 2.5 percent a lighter
    // lip.
    if (t < 0.025)
        g = 0.36;
    else if (t < 0.05)
        g += 0.1;
    const double joint = hash01(plank, 54);
    // Each plank has one butt joint at a hashed u. It is drawn where the pixel lies within 0.7
    // pixels of it, so only a column or two is affected.
    if (std::abs(u - joint) * N < 0.7)
        g = 0.4;
    g += pores(u, v, 20, 0.15, 0.06, 0.14, 55);
    return grey(g);
}

Col granite(double u, double v, int x, int y)
{
    // Warping u and v by 0.004 (about one pixel at 256) keeps crystal edges from being straight.
    const double wu = u + 0.004 * noise(u, v, 16, 16, 60), wv = v + 0.004 * noise(u, v, 16, 16, 61);
    const Cell c = voronoi(wu, wv, 44, 62);
    const double k = hash01(c.id, 1), shade = 0.9 + 0.2 * hash01(c.id, 2);
    // By the cell hash, about 45 percent of crystals are light, 20 percent pink, 21 percent grey
    // and 14 percent near black.
    Col col = k < 0.45 ? rgb(212, 208, 204) : k < 0.65 ? rgb(196, 156, 146) : k < 0.86 ? rgb(110, 106, 104)
                                                                              : rgb(30, 28, 28);
    col = col * shade;
    const Cell dark = voronoi(u, v, 100, 63);
    // A second, finer cell field adds black specks in about 30 percent of its cells.
    if (dark.f1 < 0.3 && hash01(dark.id, 1) < 0.3)
        col = rgb(26, 24, 24);
    return col * (1 + grain(x, y, 64, 0.08));
}

Col slate(double u, double v, int x, int y)
{
    // Cleft surface: terraces of an uneven height field, biased to lie in
    // horizontal beds, each step catching light on one edge.
    constexpr int steps = 12;
    // Twelve terraces down v, their boundaries bent by fbm.
    const double h = (v + 0.2 * fbm(u, v, 2, 3, 5, 70)) * steps;
    const double t = fract(h);
    // Same wrap as the beds elsewhere: the index stays in 0..11 even when h is negative or past
    // 12.
    const auto terrace = std::uint32_t((int(std::floor(h)) % steps + steps) % steps);
    static const std::array<Col, 3> tones = {rgb(70, 78, 88), rgb(58, 64, 74), rgb(76, 80, 84)};
    Col c = tones[hash(terrace, 71) % tones.size()] * (0.92 + 0.16 * hash01(terrace, 72));
    c = c * (1 + 0.05 * noise(u, v, 2, 64, 73) + 0.05 * fbm(u, v, 6, 6, 3, 74));
    // The first 6 percent of each terrace brightens by 1.35. The last 10 percent darkens from 1.0
    // at t = 0.9 toward 0.65 at the step.
    if (t < 0.06)
        c = c * 1.35;
    else if (t > 0.9)
        c = c * (0.65 + 0.35 * (1 - t) / 0.1);
    c = mix(c, rgb(120, 96, 74), 0.3 * smoothstep(0.35, 0.7, fbm(u, v, 3, 3, 5, 75)));
    return c * (1 + grain(x, y, 76, 0.04));
}

Col sandstone(double u, double v, int x, int y)
{
    static const std::array<Col, 4> beds = {rgb(214, 176, 124), rgb(192, 124, 82), rgb(232, 208, 164),
                                            rgb(204, 150, 108)};
    constexpr int layers = 7;
    // Seven beds, wrapped into 0..6 as in slate.
    const double t = v * layers + 0.5 * fbm(u, v, 2, 2, 4, 80);
    const auto bed = std::uint32_t((int(std::floor(t)) % layers + layers) % layers);
    Col c = beds[hash(bed, 81) % beds.size()];
    // Cross-bedded laminae, slanting differently in each bed.
    const int slant = int(hash(bed, 82) % 5) - 2;
    c = c * (1 + 0.04 * std::sin(2 * kPi * (fract(t) * 6 + slant * u + 0.3 * fbm(u, v, 3, 3, 3, 83))));
    c = c * (1 + 0.06 * fbm(u, v, 8, 8, 4, 84));
    // Per pixel, about 4 percent of pixels are darkened to 0.78 and 2 percent brightened to 1.12.
    const double h = hash01(std::uint32_t(x), std::uint32_t(y), 85);
    if (h < 0.04)
        c = c * 0.78;
    else if (h > 0.98)
        c = c * 1.12;
    return c * (1 + grain(x, y, 86, 0.1));
}

double cobbleHeight(double u, double v)
{
    // This warp must stay identical to the one in cobbles, so that colours and heights use the
    // same stones.
    const double wu = u + 0.03 * fbm(u, v, 4, 4, 3, 90), wv = v + 0.03 * fbm(u, v, 4, 4, 3, 91);
    const Cell c = voronoi(wu, wv, 5, 92, 0.8);
    // Below 0.05 the point is grout, left nearly flat. Above it the height ramps up from 0.06 to
    // 0.4.
    const double gap = c.f2 - c.f1;
    double h = smoothstep(0.06, 0.4, gap) * 0.9 + 0.12 * fbm(u, v, 16, 16, 4, 93);
    // c.id % 4 picks one of four crack fields. Cracks cut only into stone (gap above 0.1),
    // lowering it by up to 0.25 where |fbm| is below 0.025.
    const double crack = std::abs(fbm(u, v, 5, 5, 4, 94 + c.id % 4));
    if (gap > 0.1 && crack < 0.025)
        h -= 0.25 * (1 - crack / 0.025);
    return gap < 0.05 ? 0.05 * fbm(u, v, 32, 32, 2, 95) : h;
}

Col cobbles(double u, double v, int x, int y)
{
    // The height map is built once, on the first call, and reused for every pixel of every later
    // call.
    static const HeightMap hm(N, N, cobbleHeight);
    const double wu = u + 0.03 * fbm(u, v, 4, 4, 3, 90), wv = v + 0.03 * fbm(u, v, 4, 4, 3, 91);
    const Cell c = voronoi(wu, wv, 5, 92, 0.8);
    static const std::array<Col, 4> tones = {rgb(150, 144, 134), rgb(128, 120, 110), rgb(166, 158, 140),
                                             rgb(118, 118, 120)};
    // The 0.05 threshold matches cobbleHeight, so grout colour and grout height line up.
    Col col = c.f2 - c.f1 < 0.05 ? rgb(92, 86, 78) : tones[c.id % tones.size()];
    col = col * (0.95 + 0.1 * fbm(u, v, 8, 8, 3, 96));
    const double h = hm.at(x, y);
    // Higher parts of a stone get brighter, from 0.75 at height 0 to 1.05 at height 1.
    col = col * (0.75 + 0.3 * h);
    return col * hm.light(x, y, 10.0) * (1 + grain(x, y, 97, 0.06));
}

} // namespace

QImage concrete(int which)
{
    // which 1..5 picks the shader at which - 1. Only the third, smoothPores, gets 2 as the extra
    // render argument.
    static const std::array<Shader, 5> kinds = {fineSpeckle, aggregate, smoothPores, weathered, boardFormed};
    return render(N, N, kinds[std::size_t(which - 1)], which == 3 ? 2 : 1);
}

QImage rock(int which)
{
    // which 1..4 picks granite, slate, sandstone or cobbles.
    static const std::array<Shader, 4> kinds = {granite, slate, sandstone, cobbles};
    return render(N, N, kinds[std::size_t(which - 1)]);
}

} // namespace pg
