#pragma once

#include "platform/picture.h"

#include <QString>
#include <optional>

class QByteArray;

namespace platform {

// A reference to a place in the file system, which may or may not exist.
// Copied by value; it holds only the path.
class FolderItem {
public:
    FolderItem() = default;

    // The item of that bare name in the application's folder.
    static FolderItem inAppFolder(const QString &name);
    // The item for a path text; none for an empty text. A relative path is
    // taken from the application's folder.
    static std::optional<FolderItem> fromPath(const QString &path);

    FolderItem child(const QString &name) const;
    // Items of a folder by position from 1, in a stable order (by name).
    int count() const;
    std::optional<FolderItem> item(int position) const;

    QString name() const;
    QString absolutePath() const;
    // "zellaro/texture" for a regular file named *.kq4 (any case); "folder"
    // for a folder; "special/any" for any other file; empty when missing.
    QString typeName() const;
    bool exists() const;
    bool isFolder() const;
    bool createAsFolder() const;
    bool remove() const;

    // Regular files only (never a FIFO or device); none when Qt cannot read it.
    Picture openAsPicture() const;

    // Writes the bytes through a temporary file renamed over the item, so a
    // failed write never destroys what stood there. False on any failure.
    bool writeAtomically(const QByteArray &bytes) const;

private:
    explicit FolderItem(const QString &path) : m_path(path) {}
    QString m_path;
};

} // namespace platform
