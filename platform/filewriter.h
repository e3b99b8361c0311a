#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

namespace platform {

class Descriptor;

// Puts new content into a file so that, whatever fails, the file holds either
// its old content or the new one, and the write counts as done only once it
// is on the disk.
//
// The new content goes into a fresh file beside the old, which takes the old
// file's owner, group, mode, access control list and extended attributes and
// is then renamed over it: a crash leaves the old file or the new one. Where
// that would change the file (an owner, group or access list the writer
// cannot give, other names linked to it) or where the folder takes no new
// file, the content is written over the old file itself. Its old content is
// kept first in a copy of the file's own mode, group and access list, which
// takes its name only once it is whole and on the disk: "<name>.zellaro-before-save" beside it, or, where that
// folder takes no new file, "<name>.<device>-<inode>.zellaro-before-save" in
// the keep folder the caller gives (the numbers of the file, which a write in
// place keeps, tell apart documents of one name). The copy goes once the new
// content, cut to its length, is on the disk. A crash during such a save can
// leave the file torn, the new content over the start of the old; the copy
// then holds the whole old content, and keptCopy finds it. While such a copy
// is there the document is not written at all: the write stops and names it.
// A failed write puts the old content back and removes the copy; only when
// even that fails does the copy stay.
//
// A document's path is followed through links to its file, a relative link
// from the link's own folder. The program's own files are never followed:
// a name that holds a link, anything but a regular file or a file of another
// account is refused, and the file is always replaced, never written through.
//
// Without sync nothing reaches the disk on purpose: the write counts as done
// once the system has it. Paths are the file system's bytes.
class FileWriter {
public:
    enum class Kind { Document, OwnFile };
    FileWriter(const QByteArray &path, const QByteArray &keepFolder, bool sync, Kind kind = Kind::Document);

    enum class Outcome {
        Written,
        Failed,       // the file holds its old content
        CopyInTheWay, // a copy kept by an earlier save is there: nothing was written
        CopyKept,     // the file may be torn; its old content is in the copy
        LinkRefused,  // another account's link in a folder others may write: nothing was written
    };
    struct Result {
        Result(Outcome outcome_ = Outcome::Failed, QByteArray copy_ = {})
            : outcome(outcome_), copy(std::move(copy_))
        {
        }
        Outcome outcome;
        QByteArray copy; // the kept copy, for CopyInTheWay and CopyKept
        QByteArray link; // for LinkRefused, the link and the name of its owner
        QString linkOwner;
        explicit operator bool() const { return outcome == Outcome::Written; }
    };
    Result write(const QByteArray &bytes) const;

    // The copy of the document's old content that a write in place kept and
    // did not remove, beside it or in the keep folder.
    static std::optional<QByteArray> keptCopy(const QByteArray &path, const QByteArray &keepFolder);

    // For the crash tests alone: called as a write in place reaches each
    // stage, so that a child process can be killed there.
    // Examined comes once the file to write is open, Replacing as a replace
    // has its new file whole, before the rename.
    enum class Stage { CopyMade, CopyKept, PartWritten, BeforeCut, BeforeSync, Examined, Replacing };
    static inline void (*stageHook)(Stage) = nullptr;

private:
    enum class Replaced { Written, Failed, InPlace };
    // The file as examined: source its descriptor, old its state, none when
    // there was no file.
    Replaced replace(const QByteArray &bytes, int source, const struct stat *old) const;
    Replaced replaceOwnFile(const QByteArray &bytes) const;
    Replaced renameOver(Descriptor &file, const QByteArray &temporary, const QByteArray &bytes, mode_t mode,
                        const struct stat *old) const;
    Result writeInPlace(const QByteArray &bytes, Descriptor &file, const struct stat &old) const;

    QByteArray m_path;
    QByteArray m_refusedLink;
    uid_t m_linkOwner = 0;
    QByteArray m_folder;
    QByteArray m_name;
    QByteArray m_keepFolder;
    bool m_sync;
    Kind m_kind;
};

} // namespace platform
