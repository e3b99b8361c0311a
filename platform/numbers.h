#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>

// Number conversions used everywhere a value crosses between text, reals and
// integers. There is exactly one real-to-integer conversion in the program.
namespace platform {

// Numeric value of a text: a decimal integer (optional sign, digits, blanks
// around it) gives its value, which may lie far outside the 32-bit range;
// anything else, the empty text included, gives 0.
double Val(const QString &text);
double Val(const QByteArray &text);
double Val(QByteArrayView text);

// The one real-to-integer conversion: truncation toward zero, saturating at the
// 32-bit limits; NaN gives 0.
int32_t toInteger(double value);

// Same rule into 64 bits, for sums that must not overflow on the way.
int64_t toInteger64(double value);

// Decimal text of an integer: minus sign, digits, no padding.
QString Str(int64_t value);

// Decimal text of a real: the shortest form with at most four decimals
// ("50", "12.5", "33.3333").
QString StrReal(double value);

} // namespace platform
