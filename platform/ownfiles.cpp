/*
 * Recognises the program's own files either by bare name, ignoring case, or by the device and
 * inode of each one as it stands in a folder.
 */
#include "platform/ownfiles.h"

#include <QLatin1StringView>
#include <algorithm>
#include <sys/stat.h>

namespace platform::ownfiles {

bool isOwnName(QStringView name)
{
    return std::any_of(kAll.begin(), kAll.end(), [name](const char *own) {
        return name.compare(QLatin1StringView(own), Qt::CaseInsensitive) == 0;
    });
}

bool isOwnIdentity(const QByteArray &folder, const FileIdentity &file)
{
    // A name that is missing or not a regular file fails the test, and lstat stops a link with an
    // own file's name from matching.
    return std::any_of(kAll.begin(), kAll.end(), [&](const char *own) {
        struct stat info {};
        const QByteArray path = folder + '/' + own;
        return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && identityOf(info) == file;
    });
}

} // namespace platform::ownfiles
