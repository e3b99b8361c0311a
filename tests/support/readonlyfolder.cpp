/*
 * Removes the write bits, withholds root's override and probes with a real write; destruction
 * undoes both, the capability first.
 */
#include "readonlyfolder.h"

#include <QFile>

namespace {

constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString &path) : m_path(path)
{
    if (!QFile::setPermissions(path, kReadOnly))
        return;
    m_withheld.emplace({CAP_DAC_OVERRIDE});
    // Asking access() would not do: for root it still counts the capability.
    QFile probe(path + QStringLiteral("/.write-probe"));
    m_active = !probe.open(QIODevice::WriteOnly);
    // A created probe means writes still succeed here, so the folder is inactive; the probe is
    // removed to leave the folder unchanged.
    if (!m_active)
        probe.remove();
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    m_withheld.reset();
    QFile::setPermissions(m_path, kReadOnly | QFile::WriteOwner);
}
