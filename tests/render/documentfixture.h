#pragma once

#include "core/globali.h"
#include "rowfields.h"
#include "core/rowlist.h"

#include <QColor>
#include <QImage>
#include <vector>

// A document held in Globali, built from rows of border, height, three tile
// widths and offset. Each slot of each row gets its own colour, so a pixel
// tells which tile painted it, and the row list gets one line per row.
namespace fixture {

// Distinct opaque colour of a row's slot.
inline QRgb slotColour(int row, int slot)
{
    return qRgb(40 * slot + 20, (37 * row + 11) % 256, 200 - 30 * slot);
}

inline void load(const std::vector<Globali::Row> &rows, PlainRowList *list = nullptr)
{
    Globali::resizeRows(int(rows.size()));
    Globali::dati = rows;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int slot = 0; slot < Globali::kSlots; ++slot) {
            const QRgb c = slotColour(int(r), slot);
            Globali::dati[r][size_t(3 * slot + 6)] = qRed(c);
            Globali::dati[r][size_t(3 * slot + 7)] = qGreen(c);
            Globali::dati[r][size_t(3 * slot + 8)] = qBlue(c);
        }
    }
    Globali::qdati = int(rows.size()) - 1;
    if (list) {
        list->removeAll();
        for (const Globali::Row &fields : rows)
            list->addLine(Globali::rowLine(fields[1]));
    }
}

// A picture whose every pixel encodes its own coordinates.
inline QImage coordinatePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 0x80));
    return image;
}

inline QRgb pixel(const QImage &image, int x, int y)
{
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

} // namespace fixture
