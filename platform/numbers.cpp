/*
 * Converts between decimal text, reals and integers. Val trims the text and reads an optional sign
 * and digits, Str and StrReal print numbers, and both toInteger forms share one saturating
 * truncation.
 */
#include "platform/numbers.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

// Truncates toward zero, then clamps to the Int range: 3.9 gives 3, -3.9 gives -3 and 1e12 gives
// the maximum. NaN is tested first because every comparison with it is false.
template <typename Int>
Int saturate(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    // The limits are compared as reals: max() itself is not exactly
    // representable for 64 bits, so test with >= on the rounded-up bound.
    if (t >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    if (t <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(t);
}

// Blanks and tabs are trimmed at both ends. A lone sign gives 0, and so does any non-digit, so
// "12a" and "1 2" both read as 0 while " -42 " reads as -42. Digits build up in a double, so a
// long text cannot overflow.
double parseDecimal(const char *p, const char *end)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end)
        return 0;
    double value = 0;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

} // namespace

double Val(const QByteArray &text)
{
    return Val(QByteArrayView(text));
}

double Val(QByteArrayView text)
{
    return parseDecimal(text.data(), text.data() + text.size());
}

double Val(const QString &text)
{
    return Val(text.toUtf8());
}

int32_t toInteger(double value)
{
    return saturate<int32_t>(value);
}

int64_t toInteger64(double value)
{
    return saturate<int64_t>(value);
}

QString Str(int64_t value)
{
    return QString::number(value);
}

QString StrReal(double value)
{
    // The number is first printed with four fixed decimals, then trailing zeros and a bare point
    // are removed: 12.5 prints "12.5000" and becomes "12.5", and 50 becomes "50".
    QString text = QString::number(value, 'f', 4);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative such as -0.00001 trims to "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace platform
