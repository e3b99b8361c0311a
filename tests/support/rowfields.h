#pragma once

#include "core/globali.h"

namespace fixture {

// A new row's fields with its measures replaced: border, height, the three
// tile widths and the offset.
inline Globali::Row row(int border, int height, int w1, int w2, int w3, int offset)
{
    Globali::Row fields = Globali::newRowFields();
    fields[0] = border;
    fields[1] = height;
    fields[2] = w1;
    fields[3] = w2;
    fields[4] = w3;
    fields[5] = offset;
    return fields;
}

} // namespace fixture
