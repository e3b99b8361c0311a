#include "core/typedmeasure.h"

#include "platform/numbers.h"

namespace measures {

QString digitsOnly(const QString &typed)
{
    QString digits;
    for (const QChar c : typed) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            digits += c;
    }
    return digits;
}

TypedMeasure typedMeasure(int line, const QString &typed)
{
    QString s = digitsOnly(typed);
    double n = platform::Val(s);

    // The border can be 0 only on its slider; heights and widths start at 10.
    // The offset has no lower bound: no digits give 0, which is in range.
    if (line == 0 && n < 1)
        s = QStringLiteral("1");
    else if (line >= 1 && line <= 4 && n < 10)
        s = QStringLiteral("10");
    n = platform::Val(s);

    bool within = true;
    if (line == 0)
        within = 0 < n && n < 21;
    else if (line >= 1 && line <= 4)
        within = 9 < n && n < 1001;

    return {platform::StrReal(n), platform::toInteger(n), within};
}

} // namespace measures
