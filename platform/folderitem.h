#pragma once

#include "platform/filewriter.h"
#include "platform/paths.h"
#include "platform/picture.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

class QDir;
class QFile;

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
    // The item for a path in the file system's own bytes, which need not be
    // valid UTF-8; none for an empty path or one holding a NUL.
    static std::optional<FolderItem> fromSystemPath(const QByteArray &path);

    FolderItem child(const QString &name) const;
    // Items of a folder by position from 1, in a stable order (by name). A
    // name that is not valid UTF-8 is listed too, and its item reaches the
    // file by the name's own bytes.
    std::optional<FolderItem> item(int position) const;
    // All of them in that order, listed once: asking for each position lists
    // the folder again, which a folder of thousands of files cannot afford.
    std::vector<FolderItem> items() const;

    QString name() const;
    QString absolutePath() const;
    // The absolute path as the file system's own bytes, one character per
    // byte: the form in which a slot reference keeps a path.
    QString pathBytes() const;
    // "zellaro/texture" for a regular file named *.kq4 (any case); "folder"
    // for a folder; "special/any" for any other file; empty when missing.
    QString typeName() const;
    bool exists() const;
    // A regular file, or a link to one.
    bool isFile() const;
    bool isFolder() const;
    bool createAsFolder() const;
    bool remove() const;

    // Regular files only (never a FIFO or device); none when Qt cannot read it.
    Picture openAsPicture() const;
    // Opens a regular file for reading into file (in mode besides ReadOnly);
    // false for anything else, without waiting on a FIFO.
    bool openForReading(QFile &file, QIODevice::OpenMode mode = {}) const;
    // The same for the program's own files (preferences, snapshots): never
    // through a link, and only a file of the user's own; anything else there
    // reads as absent.
    bool openOwnForReading(QFile &file, QIODevice::OpenMode mode = {}) const;

    // Writes the bytes as the document's whole content (see FileWriter),
    // keeping its owner, group, mode, access list and other names. A failed
    // write leaves the old content, or, where a write in place could not put
    // it back, says which copy holds it. That copy lies beside the file or in
    // keepFolder. A file that lives only for this run may skip the sync,
    // which costs more than the write.
    enum class Sync { ToDisk, No };
    FileWriter::Result writeAtomically(const QByteArray &bytes, const QString &keepFolder,
                                       Sync sync = Sync::ToDisk) const;
    // The same for the program's own files: a link, anything but a regular
    // file or a file of another account at the name is refused, and the file
    // is replaced, never written through.
    bool writeOwnFile(const QByteArray &bytes, Sync sync = Sync::ToDisk) const;
    // The path of the copy of this document that a save in place kept and did
    // not remove (a crash, or a write that could not be undone), beside it or
    // in keepFolder.
    std::optional<QString> keptCopy(const QString &keepFolder) const;
    // Removes that copy, with the link to it that the keep folder holds;
    // false when a copy is there and stays.
    bool removeKeptCopy(const QString &keepFolder) const;

private:
    explicit FolderItem(const QString &path) : m_path(path) {}
    QByteArray systemPath() const;
    bool open(QFile &file, QIODevice::OpenMode mode, bool ownOnly) const;
    // The item of a name listed in this folder, which keeps the name's bytes.
    FolderItem listed(const QDir &folder, const QByteArray &name) const;
    QString m_path;
    // The path as the system's bytes, when the item was made from them: the
    // text above cannot hold a name that is not valid UTF-8.
    QByteArray m_system;
};

// The file-system path of a text in the form pathBytes() gives; empty for an
// empty text or one holding a NUL. A relative path is taken from the
// application's folder.
QByteArray nativePath(const QString &pathBytes);

} // namespace platform
