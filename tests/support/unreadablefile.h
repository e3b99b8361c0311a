#pragma once

#include "capabilities.h"

#include <QString>
#include <optional>

// Makes a file unreadable for the calling thread as mode 000 makes it for an
// ordinary user, also when the tests run as root: the file loses every
// permission and the thread gives up the capabilities that let root read
// anyway. Both come back when it goes.
class UnreadableFile {
public:
    explicit UnreadableFile(const QString &path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile &) = delete;
    UnreadableFile &operator=(const UnreadableFile &) = delete;

    // False when the file could not be made unreadable here.
    bool active() const { return m_active; }

private:
    QString m_path;
    std::optional<capabilities::Withheld> m_withheld;
    bool m_active = false;
};
