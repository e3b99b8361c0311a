#pragma once

#include <QByteArray>

namespace platform {

// Puts new content into a file so that, whatever fails and even if the system
// stops half-way, the file holds either its old content or the new one.
//
// The new content goes into a fresh file beside the old, which takes the old
// file's owner, group and mode and is then renamed over it. Where that would
// change the file (an owner or group the writer cannot give, other names
// linked to it) or where the folder takes no new file, the content is written
// over the old file itself, after a copy of the old content has been kept
// aside: beside the file, or in the writer's own folder. A failed write puts
// the old content back and removes the copy; only when even that fails does
// the copy stay, named after the file with a trailing "~".
//
// With sync, the content, the file and its place in the folder have reached
// the disk before the write counts as done; a failed sync is a failed write.
// Paths are the file system's bytes; a link is written through to its file.
class FileWriter {
public:
    FileWriter(const QByteArray &path, const QByteArray &ownFolder, bool sync);

    // False on any failure, the old content then still in the file.
    bool write(const QByteArray &bytes) const;

private:
    bool replace(const QByteArray &bytes, bool &inPlace) const;
    bool writeInPlace(const QByteArray &bytes) const;

    QByteArray m_path;
    QByteArray m_folder;
    QByteArray m_name;
    QByteArray m_ownFolder;
    bool m_sync;
};

} // namespace platform
