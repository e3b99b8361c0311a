#pragma once

#include <QString>
#include <cstdint>

// The rules for a measure typed into one of the main control window's
// editing fields, kept apart from the window so that they can be checked on
// their own: only the digits of the text count, a value below the line's
// lower bound is raised to it, and a value that the line's slider cannot show
// is stored by the field itself instead of being handed to the slider.
namespace measures {

struct TypedMeasure {
    QString text;       // what the field shows afterwards
    int32_t value = 0;  // what the slider or the row receives
    bool toSlider = false; // within the slider's range: its change handling stores it
};

// The characters "0" to "9" of the text, in their order.
QString digitsOnly(const QString &typed);

// line: 0 border, 1 height, 2 to 4 tile widths, 5 offset.
TypedMeasure typedMeasure(int line, const QString &typed);

} // namespace measures
