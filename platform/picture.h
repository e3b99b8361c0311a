#pragma once

#include <QImage>
#include <memory>

// A picture is shared, never copied: every table entry and control that shows
// it holds the same object, so identity can be compared with ==. An empty
// pointer is "none".
using Picture = std::shared_ptr<QImage>;

namespace platform {

// The largest side of a picture the program makes: QImage refuses sizes past
// its allocation limit, and a damaged document must not exhaust memory.
inline constexpr qint64 kMaxPictureSide = 32767;

// A new 32-bit picture, or none when the size is not positive or the machine
// cannot allocate it (a hostile document can ask for any size).
Picture newPicture(qint64 width, qint64 height);

} // namespace platform
