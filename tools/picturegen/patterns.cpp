// Patchwork quilt and pyramid studs.

#include "pictures.h"
#include "texture.h"

#include <array>
#include <cmath>

namespace pg {

namespace {

// Both textures here are squares of this many pixels on a side.
constexpr int N = kTextureSize;

Col fabric(int pattern, Col base, double lx, double ly)
{
    // lx and ly are the 0..1 position inside one quilt square. light moves the base colour 75
    // percent of the way toward cream; dark is 60 percent of the base.
    const Col light = mix(base, rgb(250, 246, 236), 0.75), dark = base * 0.6;
    switch (pattern) {
    case 0: // diagonal stripes
        // Five diagonal stripe pairs per square.
        return fract((lx + ly) * 5) < 0.5 ? base : light;
    case 1: { // polka dots
        // A 5 x 5 dot grid in which odd rows shift by half a spacing. The threshold 0.05 gives
        // dots a radius of about 0.22 of a cell.
        const double dx = fract(lx * 5 + 0.5 * (int(ly * 5) % 2)) - 0.5, dy = fract(ly * 5) - 0.5;
        return dx * dx + dy * dy < 0.05 ? light : base;
    }
    case 2: { // gingham
        const bool a = fract(lx * 6) < 0.5, b = fract(ly * 6) < 0.5;
        // Six checks per square. Where both bands cross the colour is dark, where one passes it is
        // the base, and elsewhere it is light.
        return a && b ? dark : a || b ? base : light;
    }
    case 3: { // little flowers
        const double dx = fract(lx * 3) - 0.5, dy = fract(ly * 3) - 0.5;
        // Three flowers per row. The petal outline reaches between 0.03 and 0.3 of a cell, making
        // five lobes through cos(5a). Inside 0.08 is the yellow centre.
        const double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
        if (r < 0.08)
            return rgb(240, 200, 60);
        return r < 0.3 * (0.55 + 0.45 * std::cos(5 * a)) ? light : base;
    }
    case 4: // plain, with a visible weave
        // Forty weave cycles per square, changing brightness by up to 6 percent.
        return base * (1 + 0.06 * (std::sin(lx * 2 * kPi * 40) * std::sin(ly * 2 * kPi * 40)));
    default: // pinstripes
        return fract(ly * 8) < 0.18 ? dark : base;
    }
}

Col patch(double u, double v, int, int)
{
    static const std::array<Col, 9> palette = {rgb(190, 50, 50), rgb(40, 62, 122), rgb(222, 172, 50),
                                               rgb(60, 132, 80), rgb(40, 140, 150), rgb(230, 140, 160),
                                               rgb(230, 120, 50), rgb(110, 70, 140), rgb(226, 214, 186)};
    constexpr int squares = 4;
    // 4 x 4 squares per tile. i and j pick the square; lx and ly are positions within it.
    const int i = int(u * squares), j = int(v * squares);
    const double lx = fract(u * squares), ly = fract(v * squares);
    // Pattern (i + 2j) mod 6 and colour (2i + 5j) mod 9. For square i = 1, j = 2 that is pattern 5
    // (pinstripes) on colour 3 (green).
    Col c = fabric((i + 2 * j) % 6, palette[std::size_t((i * 2 + j * 5) % 9)], lx, ly);

    // Padding puffs up the middle of each square.
    c = c * (0.8 + 0.22 * std::pow(std::sin(kPi * lx) * std::sin(kPi * ly), 0.4));
    const double edge = std::min(std::min(lx, 1 - lx), std::min(ly, 1 - ly));
    // Pixels within 1.5 percent of the square's edge form the dark seam.
    if (edge < 0.015)
        c = c * 0.45; // seam
    // Running stitch just inside the seam.
    const double inset = 0.075, w = 0.012;
    // The stitch lines sit 7.5 percent in from each edge, 1.2 percent wide on either side, and
    // stop where they meet the perpendicular line. fract(... * 14) < 0.55 makes 14 dashes per
    // side, each 55 percent on.
    const bool onV = (std::abs(lx - inset) < w || std::abs(lx - 1 + inset) < w) && ly > inset && ly < 1 - inset;
    const bool onH = (std::abs(ly - inset) < w || std::abs(ly - 1 + inset) < w) && lx > inset && lx < 1 - inset;
    if ((onV && fract(ly * 14) < 0.55) || (onH && fract(lx * 14) < 0.55))
        c = rgb(248, 244, 228);
    return c;
}

Col pyramid(double u, double v, int x, int y)
{
    // 8 x 8 studs per tile. plate is the flat border around each stud, as a fraction of its cell.
    constexpr int studs = 8;
    constexpr double plate = 0.07;
    const double lx = fract(u * studs), ly = fract(v * studs);
    double tone;
    if (lx < plate || lx > 1 - plate || ly < plate || ly > 1 - plate) {
        // The flat plate gets a middle tone.
        tone = 0.5;
    } else {
        // dx and dy scale the stud interior to -1..1. Whichever is larger in size picks the face.
        const double dx = (lx - 0.5) / (0.5 - plate), dy = (ly - 0.5) / (0.5 - plate);
        // Four faces lit from the top-left: top, left, right, bottom.
        if (std::abs(dx) > std::abs(dy))
            tone = dx < 0 ? 0.78 : 0.36;
        else
            tone = dy < 0 ? 0.95 : 0.22;
    }
    const double brushed = 0.03 * noise(u, v, 64, 4, 300) + 0.02 * (hash01(std::uint32_t(x), std::uint32_t(y), 301) - 0.5);
    // Tone 0.5 (the plate) gives a factor of 0.8 on the grey; the brightest face, 0.95, gives
    // about 1.2.
    return rgb(160, 166, 176) * (0.35 + 0.9 * tone + brushed);
}

} // namespace

QImage patchwork() { return render(N, N, patch, 2); }

QImage pyramids() { return render(N, N, pyramid, 3); }

} // namespace pg
