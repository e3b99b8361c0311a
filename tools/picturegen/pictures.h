#pragma once

// One generator per picture family; the index picks the variant.

#include <QImage>

namespace pg {

constexpr int kTextureSize = 256;

QImage flag(int which);       // 0 Italy, 1 USA
QImage lineIcon(int which);   // 1..6: border, height, width 1/2/3, offset
QImage appIcon();
QImage notFound();
QImage shapeIcon(int which);  // 1 rounded rectangle, 2 oval, 3 rectangle

QImage concrete(int which);   // 1..5
QImage rock(int which);       // 1..4
QImage marble(int which);     // 1..8
QImage wood(int which);       // 1..3
QImage patchwork();
QImage pyramids();

} // namespace pg
