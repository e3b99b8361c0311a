#include "unreadablefile.h"

#include "capabilities.h"

#include <QFile>

UnreadableFile::UnreadableFile(const QString &path) : m_path(path)
{
    if (!QFile::setPermissions(path, {}))
        return;
    if (capabilities::held(CAP_DAC_OVERRIDE))
        m_droppedOverride = capabilities::set(CAP_DAC_OVERRIDE, false);
    if (capabilities::held(CAP_DAC_READ_SEARCH))
        m_droppedSearch = capabilities::set(CAP_DAC_READ_SEARCH, false);
    QFile probe(path);
    m_active = !probe.open(QIODevice::ReadOnly);
}

UnreadableFile::~UnreadableFile()
{
    if (m_droppedOverride)
        capabilities::set(CAP_DAC_OVERRIDE, true);
    if (m_droppedSearch)
        capabilities::set(CAP_DAC_READ_SEARCH, true);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}
