// Flags, the six line icons, the application icon, the missing-picture
// placeholder and the shape buttons.

#include "pictures.h"
#include "texture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace pg {

namespace {

// Returns an ARGB32 image cleared to fully transparent, so every pixel a picture does not paint
// stays see-through.
QImage transparent(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// Builds ten points that alternate between the outer radius r and an inner radius of 0.4r, turning
// pi/5 each step. The first point (i = 0, angle -pi/2) lies straight above c in screen
// coordinates, so the star points up.
void drawStar(QPainter &p, QPointF c, double r)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2 + i * kPi / 5;
        const double rr = i % 2 ? r * 0.4 : r;
        star << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    }
    p.drawPolygon(star);
}

} // namespace

// Any value of which other than 0 draws the striped flag. Both flags are painted on a canvas k
// times larger, 280 x 260 pixels, before the reduction.
QImage flag(int which)
{
    // Drawn at 10x, then reduced smoothly. 26 px tall gives each US stripe
    // exactly two pixels, so the stripes stay crisp.
    constexpr int k = 10, w = 28, h = 26;
    QImage big = transparent(w * k, h * k);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The three bands are 9, 10 and 9 units wide, which adds up to exactly w = 28.
    if (which == 0) {
        p.fillRect(0, 0, 9 * k, h * k, QColor(0, 146, 70));
        p.fillRect(9 * k, 0, 10 * k, h * k, QColor(248, 248, 248));
        p.fillRect(19 * k, 0, 9 * k, h * k, QColor(206, 43, 55));
    } else {
        // Thirteen stripes, each 2*k tall, fill exactly h*k = 260 rows. Even stripes, the top one
        // included, are red.
        for (int s = 0; s < 13; ++s)
            p.fillRect(0, s * 2 * k, w * k, 2 * k, s % 2 ? QColor(250, 250, 250) : QColor(190, 30, 45));
        // The canton is 14 units tall, which is exactly seven stripes.
        const QRectF canton(0, 0, 13 * k, 14 * k);
        p.fillRect(canton, QColor(20, 40, 110));
        p.setBrush(Qt::white);
        // Fewer, larger stars than the real flag so they survive the reduction.
        for (int row = 0; row < 5; ++row) {
            // Rows alternate between 4 and 3 stars. The x formula puts 4-star rows at 1/8, 3/8,
            // 5/8 and 7/8 of the canton width, and 3-star rows at 2/8, 4/8 and 6/8, between them.
            // Rows sit at 1/6 to 5/6 of its height.
            const int n = row % 2 ? 3 : 4;
            for (int i = 0; i < n; ++i) {
                const double x = canton.width() * ((row % 2 ? 1.0 : 0.0) + 2 * i + 1) / 8.0;
                const double y = canton.height() * (row + 1) / 6.0;
                drawStar(p, QPointF(x, y), 0.95 * k);
            }
        }
    }
    p.end();

    // The result is a 28 x 28 square holding the 28 x 26 flag. Drawing it at y = 1 leaves one
    // transparent row above it and one below.
    QImage img = transparent(w, w);
    QPainter q(&img);
    q.drawImage(QPoint(0, 1), big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    q.setPen(QColor(0, 0, 0, 110));
    // An aliased one-pixel pen makes drawRect cover one pixel more than its width and height, so
    // this outline covers x 0..27 and y 1..26: exactly the flag area, in a half-transparent dark
    // tone.
    q.drawRect(0, 1, w - 1, h - 1);
    q.end();
    return img;
}

namespace {

// Pixel-exact drawing for the 40 x 20 line icons.
class Pixels {
public:
    // The painter stays open on img for the object's lifetime. No antialiasing is set, so every
    // fill lands on whole pixels.
    explicit Pixels(QImage &img) : p_(&img) {}
    void fill(int x, int y, int w, int h, QColor c) { p_.fillRect(x, y, w, h, c); }
    void dot(int x, int y) { fill(x, y, 1, 1, kInk); }
    // Fills the whole rectangle with ink, then the area inset by one pixel, leaving a one-pixel
    // ink border.
    void box(int x, int y, int w, int h, QColor inside)
    {
        fill(x, y, w, h, kInk);
        fill(x + 1, y + 1, w - 2, h - 2, inside);
    }
    // Horizontal dimension arrow between x1 and x2 with end ticks.
    void hArrow(int x1, int x2, int y)
    {
        // The shaft covers x1..x2 inclusive, and each end has a 5-pixel tick centred on y. In the
        // loop, the columns at distance d from each end are 2d+1 pixels tall, so the heads grow to
        // 5 pixels and point outward.
        fill(x1, y, x2 - x1 + 1, 1, kInk);
        fill(x1, y - 2, 1, 5, kInk);
        fill(x2, y - 2, 1, 5, kInk);
        for (int d = 1; d <= 2; ++d) {
            fill(x1 + d, y - d, 1, 2 * d + 1, kInk);
            fill(x2 - d, y - d, 1, 2 * d + 1, kInk);
        }
    }
    // Vertical counterpart of hArrow: the shaft covers y1..y2 inclusive, with 5-pixel-wide ticks
    // and heads built from rows 2d+1 pixels wide.
    void vArrow(int x, int y1, int y2)
    {
        fill(x, y1, 1, y2 - y1 + 1, kInk);
        fill(x - 2, y1, 5, 1, kInk);
        fill(x - 2, y2, 5, 1, kInk);
        for (int d = 1; d <= 2; ++d) {
            fill(x - d, y1 + d, 2 * d + 1, 1, kInk);
            fill(x - d, y2 - d, 2 * d + 1, 1, kInk);
        }
    }
    // Right-pointing arrow without an end tick.
    void rightArrow(int x1, int x2, int y)
    {
        // Only the x2 end gets a head, made the same way as in hArrow.
        fill(x1, y, x2 - x1 + 1, 1, kInk);
        for (int d = 1; d <= 2; ++d)
            fill(x2 - d, y - d, 1, 2 * d + 1, kInk);
    }

    // Shared palette of lineIcon: kPaper is the background, kTile an unmarked tile and kAccent the
    // part being measured.
    static inline const QColor kInk{40, 40, 40};
    static inline const QColor kPaper{243, 243, 243};
    static inline const QColor kTile{255, 255, 255};
    static inline const QColor kAccent{245, 160, 60};

private:
    QPainter p_;
};

} // namespace

QImage lineIcon(int which)
{
    // Unlike the other icons this one is opaque RGB32. A which outside 1..6 hits no case and
    // returns plain paper.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Pixels::kPaper);
    Pixels px(img);
    // Three 12-pixel tiles cover x 1..12, 14..25 and 27..38, with one-pixel gaps between them and
    // column 39 left empty.
    constexpr std::array tileX = {1, 14, 27};
    constexpr int tileW = 12;
    switch (which) {
    case 1: // border: the grout around and between tiles is the highlight
        // The outer box fills the whole icon with accent inside an ink frame. The 10 x 6 tiles
        // repeat every 12 pixels across and every 8 down (x 3, 15, 27; y 3, 11), leaving 2-pixel
        // accent gaps between them and at the edges.
        px.box(0, 0, 40, 20, Pixels::kAccent);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                px.box(3 + col * 12, 3 + row * 8, 10, 6, Pixels::kTile);
        break;
    case 2: // height
        // The ink extension lines at y 3 and y 16 line up with the tile's top and bottom edges.
        // The vertical arrow at x 33 spans exactly those rows.
        px.box(3, 3, 24, 14, Pixels::kAccent);
        px.fill(28, 3, 7, 1, Pixels::kInk);
        px.fill(28, 16, 7, 1, Pixels::kInk);
        px.vArrow(33, 3, 16);
        break;
    case 3: // one width applying to all three tiles
    case 4:
    case 5: {
        // Maps 3 to tile 0, 4 to tile 1 and 5 to tile 2. Case 3 lights all three tiles and
        // measures the first.
        const int target = which == 3 ? 0 : which - 3;
        for (int i = 0; i < 3; ++i) {
            const bool lit = which == 3 || i == target;
            px.box(tileX[i], 8, tileW, 11, lit ? Pixels::kAccent : Pixels::kTile);
        }
        // The arrow spans the target tile's full width. For target 1 that is x 14..25, at y 3,
        // above tiles that start at y 8.
        px.hArrow(tileX[target], tileX[target] + tileW - 1, 3);
        if (which == 3) // dotted lines carry the width to the other tiles
            for (int x = tileX[1]; x < 39; x += 2)
                px.dot(x, 3);
        break;
    }
    case 6: // offset: second row shifted right
        // Top-row tiles sit at y 1..8. The bottom row is shifted 7 pixels right, so its first tile
        // starts at x 8.
        for (int x : tileX)
            px.box(x, 1, tileW, 8, Pixels::kTile);
        for (int x : tileX)
            px.box(x + 7, 11, tileW, 8, Pixels::kAccent); // the last one runs off the edge
        // A reference line at x 1 runs down the gap between the rows; the arrow points from it
        // toward the shifted row.
        px.fill(1, 9, 1, 9, Pixels::kInk);
        px.rightArrow(1, 6, 15);
        break;
    }
    return img;
}

QImage appIcon()
{
    // Painted at 4x (256 pixels) and reduced smoothly at the end. Every length below is in units
    // of the 64-pixel icon, multiplied by k.
    constexpr int k = 4, s = 64 * k;
    QImage big = transparent(s, s);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The one rounded square is used three times: to fill the grout, as the clip for the bricks
    // and as the stroked border.
    outline.addRoundedRect(QRectF(2 * k, 2 * k, 60 * k, 60 * k), 12 * k, 12 * k);
    QLinearGradient grout(0, 0, 0, s);
    grout.setColorAt(0, QColor(235, 226, 210));
    grout.setColorAt(1, QColor(190, 178, 160));
    p.fillPath(outline, grout);
    // The clip trims the shifted bricks that run past the rounded corners and edges.
    p.setClipPath(outline);

    const std::array<QColor, 4> bricks = {QColor(196, 86, 52), QColor(176, 70, 44), QColor(212, 110, 64),
                                          QColor(160, 62, 40)};
    constexpr int rows = 5, brickH = 12 * k, brickW = 24 * k, gap = 2 * k;
    for (int r = 0; r < rows; ++r) {
        // Five rows of 12 units starting at 2 cover 2..62, the same height as the outline. Odd
        // rows shift left by half a brick.
        const int y = 2 * k + r * brickH;
        const int shift = r % 2 ? -brickW / 2 : 0;
        for (int c = 0; c < 4; ++c) {
            // Each brick is inset by gap/2 on every side, so neighbouring bricks are separated by
            // a full 2-unit gap of grout.
            const QRectF b(shift + c * brickW + 2 * k + gap / 2, y + gap / 2, brickW - gap, brickH - gap);
            QLinearGradient g(b.topLeft(), b.bottomLeft());
            // The colour index (3r + c) mod 4 starts row 0 at colour 0, row 1 at colour 3 and row
            // 2 at colour 2, so rows do not repeat the same sequence.
            const QColor base = bricks[(r * 3 + c) % bricks.size()];
            g.setColorAt(0, base.lighter(120));
            g.setColorAt(1, base.darker(115));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(b, 1.5 * k, 1.5 * k);
        }
    }
    // Clipping is switched off before the border is stroked. If it stayed on, the half of the
    // 2-unit pen outside the path would be cut away.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(90, 50, 30), 2 * k));
    p.drawPath(outline);
    p.end();
    return big.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage notFound()
{
    // Drawn directly at 128 pixels with antialiasing, without a larger canvas.
    constexpr int s = 128;
    QImage img = transparent(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Picture frame with a faint landscape, so it reads as "a picture".
    const QRectF frame(8, 16, 112, 96), picture = frame.adjusted(10, 10, -10, -10);
    p.setPen(QPen(QColor(130, 130, 130), 2));
    p.setBrush(QColor(214, 214, 214));
    p.drawRoundedRect(frame, 6, 6);
    p.setBrush(QColor(246, 246, 246));
    p.setPen(QPen(QColor(160, 160, 160), 1));
    p.drawRect(picture);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 200));
    // The sun has radius 8 and sits 18 pixels in from the right of the picture and 16 down from
    // its top.
    p.drawEllipse(QPointF(picture.right() - 18, picture.top() + 16), 8, 8);
    QPolygonF hills;
    // The hills go from the bottom-left corner over three points to the bottom-right. drawPolygon
    // closes the shape along the bottom edge.
    hills << picture.bottomLeft() << QPointF(picture.left() + 26, picture.top() + 34)
          << QPointF(picture.left() + 44, picture.top() + 52) << QPointF(picture.left() + 64, picture.top() + 26)
          << picture.bottomRight();
    p.drawPolygon(hills);

    // Red X across the picture.
    p.setPen(QPen(QColor(210, 35, 40), 9, Qt::SolidLine, Qt::RoundCap));
    // Both strokes stop 8 pixels short of the picture's corners. The 9-pixel pen has round caps.
    p.drawLine(picture.topLeft() + QPointF(8, 8), picture.bottomRight() - QPointF(8, 8));
    p.drawLine(picture.topRight() + QPointF(-8, 8), picture.bottomLeft() + QPointF(8, -8));

    // "?" badge in the corner.
    const QRectF badge(s - 46, s - 46, 40, 40);
    p.setPen(QPen(QColor(210, 35, 40), 3));
    p.setBrush(Qt::white);
    p.drawEllipse(badge);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(30);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    p.drawText(badge, Qt::AlignCenter, QStringLiteral("?"));
    p.end();
    return img;
}

QImage shapeIcon(int which)
{
    QImage img = transparent(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The rectangle's half-pixel coordinates make the shape span 3.5..28.5 by 7.5..24.5: centred
    // in the 32-pixel square with equal margins.
    p.setPen(QPen(QColor(30, 50, 80), 1.5));
    // The gradient runs from y 6 to 26, slightly past the shape's top and bottom, so the shape
    // never quite reaches either end colour.
    QLinearGradient g(0, 6, 0, 26);
    g.setColorAt(0, QColor(110, 150, 200));
    g.setColorAt(1, QColor(60, 95, 145));
    p.setBrush(g);
    const QRectF r(3.5, 7.5, 25, 17);
    // 1 gives a rounded rectangle, 2 an ellipse, and any other value a plain rectangle.
    if (which == 1)
        p.drawRoundedRect(r, 6, 6);
    else if (which == 2)
        p.drawEllipse(r);
    else
        p.drawRect(r);
    p.end();
    return img;
}

} // namespace pg
