#pragma once

#include "platform/descriptor.h"
#include "platform/sharedfolder.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

namespace platform {

// Puts new content into a file. A write counts as done only once it is on
// the disk (unless told not to sync); a failed one leaves the old content or
// names the copy that holds it. A document is replaced by a new file renamed
// over it or, where that would change the file, written in place once its old
// content is kept in a copy, which keptCopy finds should a crash leave it.
// The program's own files are always replaced, never through a link. Every
// step goes through the folder opened when the writer is made. The README
// tells the rest. Paths are the file system's bytes.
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
    // Removes that copy, and the link that leads to it from the keep folder;
    // false when a copy is there and stays.
    static bool removeKeptCopy(const QByteArray &path, const QByteArray &keepFolder);

    // For the crash and race tests alone: called as a write reaches each
    // stage, so that a child process can be killed there, or a name swapped.
    // Walked comes once the folder is open (also as keptCopy looks), Checked
    // once the name is examined, Examined once the file to write is open,
    // Created as a new file is made, before it takes any rights, Replacing as
    // a replace has its new file whole, before the rename.
    enum class Stage {
        CopyMade,
        CopyKept,
        PartWritten,
        BeforeCut,
        BeforeSync,
        Examined,
        Replacing,
        Walked,
        Checked,
        Created
    };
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

    WalkedPath m_target;
    QByteArray m_keepFolder;
    Descriptor m_keep;
    bool m_sync;
    Kind m_kind;
};

} // namespace platform
