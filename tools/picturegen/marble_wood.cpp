// Marbles (turbulence-sine veins) and woods (distorted growth rings).

#include "pictures.h"
#include "texture.h"

#include <array>
#include <cmath>

namespace pg {

namespace {

// Every texture in this file is a square of this many pixels on a side.
constexpr int N = kTextureSize;

// One family of veins: sin(2*pi*(kx*u + ky*v) + amp*turbulence). Whole kx, ky
// keep it tileable; a high sharpness keeps only thin lines near the zero
// crossings.
struct Veins {
    Col colour;
    // Whole numbers of sine cycles across u and v.
    int kx, ky;
    // Multiplies the turbulence term that bends the veins.
    double amp;
    // Passed to turbulence as its frequency.
    int freq;
    // Exponent applied to the line profile. Higher values give thinner veins.
    double sharpness;
    // Final scale of the mask before marbleAt clamps it.
    double strength;
};

struct MarbleStyle {
    // base and cloud are blended by an fbm field to make the background mottling.
    Col base, cloud;
    Veins main, fine;
    // Seed of the background. The main and fine veins use seed + 1 and seed + 2.
    std::uint32_t seed;
};

// line = 1 - |s| is 1 where the sine crosses zero and 0 at its peaks. With sharpness 9 and line =
// 0.9: 0.9^9 gives about 0.39, the halo 0.35 * 0.9^1.5 gives about 0.30, total about 0.69 before
// strength and presence. The sum can exceed 1, so callers clamp it.
double veinMask(const Veins &vn, double u, double v, std::uint32_t seed)
{
    const double s = std::sin(2 * kPi * (vn.kx * u + vn.ky * v) + vn.amp * turbulence(u, v, vn.freq, 6, seed));
    // Veins fade in and out along their length.
    const double presence = 0.35 + 0.65 * smoothstep(-0.35, 0.25, fbm(u, v, 2, 2, 3, seed + 7));
    const double line = 1 - std::abs(s);
    // A faint halo around each vein keeps them from looking like cracks.
    return (std::pow(line, vn.sharpness) + 0.35 * std::pow(line, vn.sharpness / 6)) * vn.strength * presence;
}

const std::array<MarbleStyle, 7> &marbles()
{
    // Indexed by which - 1 for which 1..7. Seeds step by 10 so no two styles share a noise field.
    static const std::array<MarbleStyle, 7> styles = {{
        // white with grey veins
        {rgb(238, 238, 235), rgb(222, 224, 228), {rgb(112, 116, 124), 2, 3, 5.0, 3, 9, 0.75},
         {rgb(160, 164, 170), 4, -3, 7.0, 4, 30, 0.5}, 100},
        // black with white veins
        {rgb(24, 24, 26), rgb(44, 42, 42), {rgb(236, 232, 226), 2, -1, 6.0, 3, 30, 0.95},
         {rgb(200, 196, 190), 3, -4, 8.0, 4, 60, 0.7}, 110},
        // green
        {rgb(34, 92, 62), rgb(12, 44, 30), {rgb(196, 222, 200), 1, 3, 7.0, 3, 22, 0.85},
         {rgb(6, 26, 16), 3, 2, 6.0, 3, 5, 0.55}, 120},
        // rose
        {rgb(226, 174, 164), rgb(242, 208, 198), {rgb(156, 78, 80), 3, -2, 5.0, 3, 12, 0.6},
         {rgb(252, 242, 236), 2, -4, 7.0, 4, 30, 0.8}, 130},
        // yellow
        {rgb(222, 178, 84), rgb(200, 150, 62), {rgb(112, 72, 62), 2, 3, 6.0, 3, 8, 0.7},
         {rgb(150, 62, 72), 4, 1, 7.0, 4, 30, 0.6}, 140},
        // blue-grey, veins fine enough to show in a 20 px corner
        {rgb(118, 134, 156), rgb(92, 108, 130), {rgb(236, 240, 246), 5, 4, 6.0, 4, 16, 0.9},
         {rgb(214, 222, 234), 12, -10, 8.0, 6, 18, 0.85}, 150},
        // red
        {rgb(132, 40, 36), rgb(98, 26, 24), {rgb(236, 216, 190), 1, -3, 6.0, 3, 20, 0.85},
         {rgb(56, 14, 14), 3, -2, 6.0, 3, 6, 0.5}, 160},
    }};
    return styles;
}

Col marbleAt(const MarbleStyle &m, double u, double v, int x, int y)
{
    // Layered in order: the mottled background, the main veins, then the fine veins over both. The
    // last line adds per-pixel brightness jitter of hash01 - 0.5 times 2 percent.
    Col c = mix(m.base, m.cloud, 0.5 + 0.5 * fbm(u, v, 3, 3, 5, m.seed));
    c = mix(c, m.main.colour, clamp01(veinMask(m.main, u, v, m.seed + 1)));
    c = mix(c, m.fine.colour, clamp01(veinMask(m.fine, u, v, m.seed + 2)));
    return c * (1 + 0.02 * (hash01(std::uint32_t(x), std::uint32_t(y), m.seed) - 0.5));
}

// Travertine: beds of different tone, pitted with voids along the bedding.
Col travertineAt(double u, double v, int x, int y)
{
    // marble(8) uses this function directly, without a MarbleStyle.
    static const std::array<Col, 4> beds = {rgb(228, 212, 180), rgb(212, 190, 150), rgb(236, 226, 204),
                                            rgb(200, 182, 150)};
    constexpr int layers = 7;
    // Seven beds down v, their boundaries warped by fbm. The integer part picks the bed.
    const double t = v * layers + 0.35 * fbm(u, v, 2, 2, 4, 170);
    const int layer = int(std::floor(t));
    // (i % layers + layers) % layers keeps bed indices in 0..6 even when the warp pushes t below 0
    // or past 7. Bed 7 therefore takes bed 0's colour.
    const auto bed = [&](int i) { return beds[hash(std::uint32_t((i % layers + layers) % layers), 171) % beds.size()]; };
    // Neighbouring beds blend only over the last fifth of each bed (fract 0.8..1), so bed
    // boundaries stay fairly sharp.
    Col c = mix(bed(layer), bed(layer + 1), smoothstep(0.8, 1.0, fract(t)));
    c = c * (1 + 0.05 * fbm(u, v, 16, 16, 3, 172) + 0.04 * noise(u, v, 4, 48, 173));

    const Cell p = voronoi(u, v, 16, 174);
    const double porous = hash01(std::uint32_t((layer % layers + layers) % layers), 175);
    // Each bed gets its own porosity, so the share of cells holding a pit ranges from 0.2 to 0.7
    // from bed to bed.
    if (hash01(p.id, 1) < 0.2 + 0.5 * porous) {
        const double r = 0.05 + 0.2 * hash01(p.id, 2) * hash01(p.id, 3);
        // Dividing the horizontal term by 7 and multiplying the vertical one by 1.5 stretches pits
        // sideways, along the bedding.
        const double d = std::sqrt(p.dx * p.dx / 7.0 + p.dy * p.dy * 1.5) + 0.04 * noise(u, v, 64, 64, 176);
        const double pit = smoothstep(r, r * 0.55, d);
        // The pit colour's brightness changes with p.dy / r, so pits are shaded from top to
        // bottom.
        c = mix(c, rgb(122, 100, 70) * (0.8 + 0.5 * p.dy / r), 0.9 * pit);
    }
    return c * (1 + 0.03 * (hash01(std::uint32_t(x), std::uint32_t(y), 177) - 0.5));
}

struct WoodStyle {
    Col early, late;
    // Number of rings across the board.
    int rings;
    // Scales the fbm displacement of straight-grain rings.
    double wander;
    bool cathedral; // flat-sawn arches around the board's centre line
    double pores;   // dark dashes along the grain
    std::uint32_t seed;
};

const std::array<WoodStyle, 3> &woods()
{
    static const std::array<WoodStyle, 3> styles = {{
        {rgb(236, 204, 150), rgb(196, 128, 64), 6, 0.35, true, 0.0, 200},   // pine
        {rgb(204, 160, 108), rgb(146, 98, 58), 12, 0.4, false, 0.18, 210},  // oak
        {rgb(112, 72, 50), rgb(52, 32, 24), 9, 1.2, false, 0.2, 220},       // walnut
    }};
    return styles;
}

Col woodAt(const WoodStyle &w, double u, double v, int x, int y)
{
    // r is a ring coordinate: its integer part counts rings and its fraction p is the position
    // within one ring.
    double r;
    if (w.cathedral) {
        const double off = u - 0.5 + 0.03 * fbm(u, v, 2, 2, 4, w.seed);
        // Flat-sawn grain: distance from the centre line u = 0.5, plus a term between 0 and 0.024
        // that follows cos(2*pi*v) and bends the rings into arches. Multiplying by 2 * rings gives
        // rings on both sides of the centre.
        r = w.rings * 2 * std::sqrt(off * off + 0.012 * (1 + std::cos(2 * kPi * v + 0.8 * fbm(u, v, 1, 2, 3, w.seed + 1))));
    } else {
        // Straight grain: the rings advance across u, displaced by two fbm layers.
        r = w.rings * u + w.wander * (fbm(u, v, 2, 1, 4, w.seed) + 0.3 * fbm(u, v, 6, 2, 3, w.seed + 1));
    }
    r += 0.08 * noise(u, v, 16, 2, w.seed + 2);
    const double p = fract(r);
    // The late-wood weight rises between p = 0.45 and 0.85, then falls back to 0 between 0.93 and
    // 1. Each ring therefore ends in a dark band that gives way sharply to the next ring's early
    // wood.
    const double late = smoothstep(0.45, 0.85, p) * smoothstep(1.0, 0.93, p);
    Col c = mix(w.early, w.late, 0.85 * late);
    // Fibres: stretched noise running along the grain.
    c = c * (1 + 0.07 * noise(u, v, 96, 3, w.seed + 3) + 0.05 * fbm(u, v, 3, 1, 3, w.seed + 4));
    // Pores darken by the style's fraction wherever the stretched noise exceeds 0.5: 18 percent
    // for oak. Pine has 0 and skips this step.
    if (w.pores > 0 && noise(u, v, 128, 6, w.seed + 5) > 0.5)
        c = c * (1 - w.pores);
    return c * (1 + 0.03 * (hash01(std::uint32_t(x), std::uint32_t(y), w.seed) - 0.5));
}

} // namespace

QImage marble(int which)
{
    // which 8 is travertine; 1..7 index the marble styles.
    if (which == 8)
        return render(N, N, travertineAt);
    const MarbleStyle &m = marbles()[std::size_t(which - 1)];
    // The lambda holds a reference to the static style table, which outlives the render call.
    return render(N, N, [&m](double u, double v, int x, int y) { return marbleAt(m, u, v, x, y); });
}

QImage wood(int which)
{
    // which 1..3 selects pine, oak or walnut.
    const WoodStyle &w = woods()[std::size_t(which - 1)];
    return render(N, N, [&w](double u, double v, int x, int y) { return woodAt(w, u, v, x, y); });
}

} // namespace pg
