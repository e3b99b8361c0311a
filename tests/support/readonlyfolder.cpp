#include "readonlyfolder.h"

#include <QFile>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// CAP_DAC_OVERRIDE in or out of the thread's effective set; false when the
// kernel refused.
bool setOverride(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned bit = 1u << CAP_DAC_OVERRIDE;
    data[0].effective = on ? data[0].effective | (data[0].permitted & bit) : data[0].effective & ~bit;
    return syscall(SYS_capset, &header, data) == 0;
}

bool overrideHeld()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    return syscall(SYS_capget, &header, data) == 0 && (data[0].effective & (1u << CAP_DAC_OVERRIDE)) != 0;
}

constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString &path) : m_path(path)
{
    if (!QFile::setPermissions(path, kReadOnly))
        return;
    if (overrideHeld())
        m_dropped = setOverride(false);
    // Asking access() would not do: for root it still counts the capability.
    QFile probe(path + QStringLiteral("/.write-probe"));
    m_active = !probe.open(QIODevice::WriteOnly);
    if (!m_active)
        probe.remove();
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_dropped)
        setOverride(true);
    QFile::setPermissions(m_path, kReadOnly | QFile::WriteOwner);
}
