#include "platform/ownfiles.h"

#include <QLatin1StringView>
#include <algorithm>

namespace platform::ownfiles {

bool isOwnName(QStringView name)
{
    return std::any_of(kAll.begin(), kAll.end(), [name](const char *own) {
        return name.compare(QLatin1StringView(own), Qt::CaseInsensitive) == 0;
    });
}

} // namespace platform::ownfiles
