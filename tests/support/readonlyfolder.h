#pragma once

#include "capabilities.h"

#include <QString>
#include <optional>

// Makes a folder read-only for the calling thread as it is for an ordinary
// user, also when the tests run as root: the folder loses its write bits and
// the thread gives up the capability that lets root write anyway. Both come
// back when it goes. Writes and deletions on other threads are not covered.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False when the folder could not be made read-only here.
    bool active() const { return m_active; }

private:
    QString m_path;
    std::optional<capabilities::Withheld> m_withheld;
    bool m_active = false;
};
