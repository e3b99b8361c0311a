#include "platform/picturecache.h"

#include "platform/descriptor.h"

#include <QFile>
#include <QImageReader>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

struct PictureCache::Entry {
    Outcome outcome = Outcome::Missing;
    Picture picture;
    qint64 cost = 0;
};

namespace {

// The path goes to the system as bytes: a name that is not valid in the
// locale's encoding must still open.
PictureCache::Outcome decode(const QByteArray &path, qint64 room, QImage *image)
{
    using Outcome = PictureCache::Outcome;
    // Non-blocking, so a FIFO put in a picture's place cannot hang the read.
    Descriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return Outcome::Unreadable;
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return Outcome::Unreadable;
    fd.release();
    QImageReader reader(&file);
    // The header gives the size before anything is allocated; a format
    // without one is still held to Qt's own allocation limit, and to the
    // bound once decoded.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > room)
        return Outcome::OverBudget;
    if (!reader.read(image) || image->isNull())
        return Outcome::Unreadable;
    return Outcome::Decoded;
}

} // namespace

PictureCache::PictureCache(qint64 readBudget, qint64 retainLimit)
    : m_readBudget(readBudget), m_retainLimit(retainLimit)
{
}

PictureCache::~PictureCache() = default;

int PictureCache::decodeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_decodes;
}

QByteArray PictureCache::canonical(const QByteArray &nativePath)
{
    {
        std::lock_guard lock(m_mutex);
        const auto known = m_canonical.constFind(nativePath);
        if (known != m_canonical.constEnd())
            return known.value();
    }
    char *resolved = ::realpath(nativePath.constData(), nullptr);
    const QByteArray path = resolved ? QByteArray(resolved) : QByteArray();
    std::free(resolved);
    std::lock_guard lock(m_mutex);
    m_canonical.insert(nativePath, path);
    return path;
}

std::shared_ptr<const PictureCache::Entry> PictureCache::entry(const QByteArray &canonicalPath, qint64 room)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto known = m_entries.constFind(canonicalPath);
        if (known != m_entries.constEnd())
            return known.value();
        // Another thread is decoding this file: wait for its result rather
        // than decode it twice.
        if (!m_busy.contains(canonicalPath))
            break;
        m_settled.wait(lock);
    }
    m_busy.insert(canonicalPath);
    lock.unlock();

    std::shared_ptr<Entry> made;
    try {
        made = std::make_shared<Entry>();
        QImage image;
        made->outcome = decode(canonicalPath, room, &image);
        if (made->outcome == Outcome::Decoded) {
            made->cost = image.sizeInBytes();
            made->picture = std::make_shared<QImage>(std::move(image));
        }
    } catch (...) {
        // Whoever waits for this file must not wait for ever.
        lock.lock();
        m_busy.remove(canonicalPath);
        lock.unlock();
        m_settled.notify_all();
        throw;
    }

    lock.lock();
    m_busy.remove(canonicalPath);
    if (made->outcome == Outcome::Decoded)
        ++m_decodes;
    // A refusal depends on the asking read's room, so it is not remembered.
    if (made->outcome != Outcome::OverBudget && m_retained + made->cost <= m_retainLimit) {
        m_entries.insert(canonicalPath, made);
        m_retained += made->cost;
    }
    lock.unlock();
    m_settled.notify_all();
    return made;
}

PictureCache::Result PictureCache::Read::open(const QByteArray &nativePath)
{
    if (nativePath.isEmpty() || nativePath.contains('\0'))
        return {};
    const QByteArray path = m_cache.canonical(nativePath);
    if (path.isEmpty())
        return {};
    const auto known = m_results.constFind(path);
    if (known != m_results.constEnd())
        return known.value();

    const qint64 room = m_cache.m_readBudget - m_used;
    const std::shared_ptr<const Entry> found = m_cache.entry(path, room);
    Result result;
    if (found->cost > room) {
        result.outcome = Outcome::OverBudget;
    } else {
        result.outcome = found->outcome;
        result.picture = found->picture;
        m_used += found->cost;
    }
    m_results.insert(path, result);
    return result;
}

} // namespace platform
