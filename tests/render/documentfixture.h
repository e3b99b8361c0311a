#pragma once

#include "core/globali.h"
#include "rowfields.h"
#include "core/rowlist.h"

#include <QColor>
#include <QImage>
#include <QTest>
#include <climits>
#include <memory>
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

// Gives the loaded document (of three rows or more) tiles of every kind:
// opaque, translucent and palette pictures, rounded shapes, a picture too
// narrow to draw, and a background with or without a picture.
inline void givePictures(bool backgroundPicture)
{
    auto translucent = std::make_shared<QImage>(32, 32, QImage::Format_ARGB32);
    translucent->fill(qRgba(10, 200, 10, 90));
    const auto opaque = std::make_shared<QImage>(coordinatePicture(48, 40));
    const auto sliver = std::make_shared<QImage>(coordinatePicture(200, 1));
    if (backgroundPicture)
        Globali::mappa[0][0] = std::make_shared<QImage>(coordinatePicture(30, 20));
    Globali::dati[0][21] = 1;
    Globali::mappa[0][3] = opaque;
    Globali::dati[0][22] = 1;
    Globali::mappa[0][4] = translucent;
    Globali::dati[1][20] = 1;
    Globali::mappa[1][2] = std::make_shared<QImage>(opaque->convertToFormat(QImage::Format_Indexed8));
    Globali::dati[1][21] = 30;
    Globali::mappa[1][3] = sliver;
    Globali::dati[1][22] = 1;
    Globali::mappa[2][2] = opaque;
}

inline QRgb pixel(const QImage &image, int x, int y)
{
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// Columns field and value: fields no document should hold, each measure at
// 0, -1 and the integer limits, a colour and a shape out of range.
inline void hostileFields()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");

    const char *names[] = {"border", "height", "width 1", "width 2", "width 3", "offset"};
    for (int field = 0; field <= 5; ++field)
        for (int value : {0, -1, INT_MAX, INT_MIN})
            QTest::addRow("%s %d", names[field], value) << field << value;
    for (int value : {-1, 256, INT_MAX, INT_MIN}) {
        QTest::addRow("red of tile 1 %d", value) << 12 << value;
        QTest::addRow("shape of tile 1 %d", value) << 21 << value;
    }
}

// Loads three rows whose field holds the value, every slot showing a picture.
inline void loadHostile(int field, int value, PlainRowList *list = nullptr)
{
    std::vector<Globali::Row> rows = {row(2, 200, 300, 200, 100, 30), row(2, 150, 60, 70, 80, 40),
                                      row(2, 100, 30, 20, 10, 99)};
    for (Globali::Row &fields : rows)
        fields[size_t(field)] = value;
    load(rows, list);
    const auto texture = std::make_shared<QImage>(coordinatePicture(16, 16));
    for (auto &pictures : Globali::mappa)
        pictures.fill(texture);
}

} // namespace fixture
