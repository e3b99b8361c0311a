#pragma once

#include "platform/picture.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

// Picture files decoded once and shared by every slot that names them. A
// file is known by its canonical path, so other spellings of one path and
// links to one file share one picture. A document names its pictures, so a
// few bytes could ask for gigabytes: each read (one document) may hold at
// most readBudget bytes of decoded pixels, and a picture whose header shows
// it would pass that bound is not decoded at all.
//
// The cache is thread-safe and may outlive many reads (a catalogue rescan
// shares one, so a picture named by several entries is decoded once per
// rescan); a Read belongs to one thread. Decoded pictures stay in the cache
// until it is destroyed, up to retainLimit bytes in all; past that a picture
// is still handed to its read but not kept.
class PictureCache {
public:
    static constexpr qint64 kReadBudget = qint64(256) << 20;
    static constexpr qint64 kRetainLimit = qint64(1) << 30;

    explicit PictureCache(qint64 readBudget = kReadBudget, qint64 retainLimit = kRetainLimit);
    ~PictureCache();
    PictureCache(const PictureCache &) = delete;
    PictureCache &operator=(const PictureCache &) = delete;

    enum class Outcome {
        Decoded,    // picture holds it
        Missing,    // no file there (or a path the file system cannot take)
        Unreadable, // a file, but not one Qt reads as a picture
        OverBudget, // the read's bound would be passed
    };
    struct Result {
        Outcome outcome = Outcome::Missing;
        Picture picture;
    };

    // The pictures of one document read: each file counts once against the
    // budget, however many slots name it.
    class Read {
    public:
        explicit Read(PictureCache &cache) : m_cache(cache) {}
        // nativePath is the file's path in the file system's own bytes.
        Result open(const QByteArray &nativePath);

    private:
        PictureCache &m_cache;
        qint64 m_used = 0;
        QHash<QByteArray, Result> m_results; // by canonical path
    };

    // How many files were decoded (tests and benchmarks).
    int decodeCount() const;

private:
    struct Entry;
    QByteArray canonical(const QByteArray &nativePath);
    std::shared_ptr<const Entry> entry(const QByteArray &canonicalPath, qint64 room);

    const qint64 m_readBudget;
    const qint64 m_retainLimit;
    mutable std::mutex m_mutex;
    std::condition_variable m_settled;
    QHash<QByteArray, QByteArray> m_canonical;
    QHash<QByteArray, std::shared_ptr<const Entry>> m_entries;
    QSet<QByteArray> m_busy;
    qint64 m_retained = 0;
    int m_decodes = 0;
};

} // namespace platform
