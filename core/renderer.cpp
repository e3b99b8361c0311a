#include "core/renderer.h"

#include "core/globali.h"
#include "core/layout.h"
#include "core/painter.h"
#include "core/rowtiles.h"
#include "core/rowlist.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/services.h"

#include <QImage>
#include <array>

namespace Globali {

namespace {

// Whether a tile covers opaquely, decided once for each slot and size of the
// row being laid out (a run repeats the same three tiles), without preparing
// the tile: only the painting prepares it.
class CoverDecisions {
public:
    bool operator()(const layout::PaintedRect &r)
    {
        Decision &decision = m_slots.at(size_t(r.slot));
        if (decision.row != r.row || decision.w != r.w || decision.h != r.h)
            decision = {r.row, r.w, r.h,
                        coversOpaquely(dati.at(size_t(r.row)), r.slot, slotPicture(mappa, r.row, r.slot), r.w, r.h)};
        return decision.covers;
    }

private:
    struct Decision {
        int row = -1;
        qint64 w = 0;
        qint64 h = 0;
        bool covers = false;
    };
    std::array<Decision, kSlots> m_slots;
};

// The slot pictures of the row being laid out, looked up once for all its
// tiles: the worst document hands over a million.
class RowPicturesAt {
public:
    const Picture &operator()(const layout::PaintedRect &r)
    {
        if (r.row != m_row) [[unlikely]] {
            m_row = r.row;
            m_pictures = size_t(r.row) < mappa.size() ? &mappa[size_t(r.row)] : &m_none;
        }
        return (*m_pictures)[size_t(r.slot)];
    }

private:
    int m_row = -1;
    const RowPictures m_none{};
    const RowPictures *m_pictures = &m_none;
};

// The background first, then every tile in order, each as the layout makes
// it. The background is painted only where no tile will cover it with opaque
// pixels: the result is the same, and most of the picture is written once
// instead of twice.
void paintLayout(double factor, bool rotated, const layout::Geometry &size)
{
    std::vector<layout::PaintedRect> covers;
    CoverDecisions coversOpaquely;
    layout::forEachRect(dati, qdati, factor, rotated, [&covers, &coversOpaquely](const layout::PaintedRect &r) {
        if (r.slot != 0 && coversOpaquely(r))
            covers.push_back(r);
        // Past the limit the parts are not sorted out anyway.
        return covers.size() <= layout::kMaxCovers;
    });
    RowTiles tiles(dati, *disegno, rotated);
    const Picture &backdrop = slotPicture(mappa, 0, 0);
    for (const QRect &part : layout::uncoveredParts(size.W, size.H, covers))
        mattone(tiles, 0, 0, backdrop, 0, 0, size.W, size.H, part);
    RowPicturesAt pictureOf;
    layout::forEachRect(dati, qdati, factor, rotated, [&tiles, &pictureOf](const layout::PaintedRect &r) {
        if (r.slot != 0)
            mattone(tiles, r.row, r.slot, pictureOf(r), r.x, r.y, r.w, r.h);
        return true;
    });
}

// The new picture is left unfilled: the background or an opaque tile sets
// every pixel of it, so a fill would only be painted over.
Picture blankPicture(const layout::Geometry &size)
{
    if (!size.paintable())
        return {};
    auto image = std::make_shared<QImage>(int(size.W), int(size.H), QImage::Format_ARGB32_Premultiplied);
    return image->isNull() ? Picture() : image;
}

// Both views: the layout is made and the picture allocated before the window
// is touched, so a texture too small or too large to draw leaves the window
// hidden and the last rendering in place.
void render(bool permitted, bool rotated)
{
    TextureView &view = textureView();
    if (rowList().count() < 1) {
        view.hideView();
        return;
    }
    if (!permitted)
        return;

    const qint64 factor =
        layout::fitFactor(layout::fullSize(dati, qdati), platform::services().screenSize(), zoom, rotated);
    scala = platform::toInteger(double(factor));
    const layout::Geometry tiles = layout::measure(dati, qdati, double(factor), rotated);
    const Picture picture = blankPicture(tiles);
    if (!picture) {
        view.hideView();
        return;
    }

    view.showView();
    view.setViewTitle(nometexture + QStringLiteral("  (") + platform::StrReal(100.0 / double(factor))
                      + QStringLiteral("%) - ") + platform::Str(tiles.W) + QStringLiteral("x")
                      + platform::Str(tiles.H) + QStringLiteral(" pixels"));
    view.setViewWidth(int(tiles.W));
    view.setViewHeight(int(tiles.H));
    disegno = picture;
    paintLayout(double(factor), rotated, tiles);
    view.setViewBackdrop(disegno);
}

} // namespace

void visualizza(bool)
{
    if (ruotato)
        visualizzarot(true);
    else
        visualizzadri(true);
}

void visualizzadri(bool render)
{
    Globali::render(render, false);
}

void visualizzarot(bool render)
{
    Globali::render(render, true);
}

void mattone(int row, int slot, const Picture &picture, qint64 x, qint64 y, qint64 width, qint64 height,
             const std::optional<QRect> &within)
{
    if (!disegno)
        throw NilObjectException("no rendered picture to paint into");
    RowTiles tiles(dati, *disegno, false);
    mattone(tiles, row, slot, picture, x, y, width, height, within);
}

} // namespace Globali
