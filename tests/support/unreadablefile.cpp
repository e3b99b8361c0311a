/*
 * Clears every mode bit, withholds both capabilities root reads through, and probes with a real
 * open; destruction restores them, leaving mode 644.
 */
#include "unreadablefile.h"

#include <QFile>

UnreadableFile::UnreadableFile(const QString &path) : m_path(path)
{
    if (!QFile::setPermissions(path, {}))
        return;
    m_withheld.emplace({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH});
    QFile probe(path);
    m_active = !probe.open(QIODevice::ReadOnly);
}

UnreadableFile::~UnreadableFile()
{
    m_withheld.reset();
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}
