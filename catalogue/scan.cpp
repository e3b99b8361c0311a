#include "catalogue/modbrowser.h"

#include "catalogue/browser.h"
#include "core/documentfile.h"
#include "editor/controls.h"
#include "platform/picturecache.h"
#include "platform/window.h"

#include <QBuffer>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <optional>

// The rescan and the filling of the wells. Each entry is read into a model of
// its own and drawn on a worker thread; the document in memory is then left
// as a rescan through it one entry after another would leave it: the last
// entry read.
namespace modbrowser {

namespace {

constexpr qint64 kReadWhole = qint64(1) << 20;

// Touches no global: any thread may run it.
Picture entryThumbnail(const platform::FolderItem &entry, platform::PictureCache &cache,
                       const Globali::Textures &textures)
{
    try {
        // A file the reader cannot open would read as one row of zeros, which
        // has no thumbnail either.
        QFile device;
        if (!entry.openForReading(device, QIODevice::Unbuffered))
            return {};
        // A document of usual size is read in one go and parsed from memory:
        // the reader's passes over a file would each cost system calls, for
        // thousands of entries.
        QBuffer whole;
        QIODevice *source = &device;
        if (device.size() <= kReadWhole) {
            whole.setData(device.read(device.size()));
            whole.open(QIODevice::ReadOnly);
            source = &whole;
        }
        const DocumentFile::Content content = DocumentFile::read(source);
        const std::vector<Globali::RowPictures> pictures = DocumentFile::pictures(content.refs, cache, textures);
        return nonvisualizza({content.rows, content.qdati, pictures});
    } catch (const std::exception &) {
        // However damaged, an entry must not end the rescan: it is listed
        // without a thumbnail, and a click still opens it.
        return {};
    }
}

// The built-in textures as pictures of a worker's own. A picture that every
// worker holds at once has its use counted by all of them, and that
// counting, not the drawing, would take most of a rescan's time. The pixels
// themselves are shared and only read.
Globali::Textures ownTextures()
{
    Globali::Textures own;
    for (size_t n = 0; n < own.size(); ++n) {
        if (Globali::texture[n])
            own[n] = std::make_shared<QImage>(*Globali::texture[n]);
    }
    return own;
}

} // namespace

Scan scanFolder(const platform::FolderItem &folder, QThreadPool *pool, platform::PictureCache &cache)
{
    // One listing for the whole scan: positions are those of FolderItem::item.
    // Which items are entries is asked on the workers too, as it takes a
    // look at each file.
    const std::vector<platform::FolderItem> items = folder.items();
    const bool inAppFolder = isAppFolder(folder);
    std::vector<std::optional<Picture>> found(items.size()); // empty: not an entry
    auto look = [&](size_t begin, size_t end) {
        const Globali::Textures textures = ownTextures();
        for (size_t i = begin; i < end; ++i) {
            if (isEntry(items[i], inAppFolder))
                found[i] = entryThumbnail(items[i], cache, textures);
        }
    };
    if (pool) {
        // Runs of entries small enough to keep every worker busy to the end.
        const size_t run = std::clamp<size_t>(items.size() / (4 * size_t(std::max(1, pool->maxThreadCount()))), 1, 16);
        std::vector<size_t> starts;
        for (size_t begin = 0; begin < items.size(); begin += run)
            starts.push_back(begin);
        QtConcurrent::blockingMap(pool, starts, [&](size_t begin) { look(begin, std::min(begin + run, items.size())); });
    } else {
        look(0, items.size());
    }

    Scan scan;
    const platform::FolderItem *last = nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!found[i])
            continue;
        last = &items[i];
        scan.positions.push_back(int(i) + 1);
        scan.names.push_back(items[i].name());
        scan.thumbnails.push_back(std::move(*found[i]));
    }

    // The cache still holds its pictures: nothing is decoded again.
    if (last)
        Globali::apri_presentazione(*last, cache);
    return scan;
}

void refrethumb()
{
    const platform::BusyCursor busy;
    qbrow = 0;
    qelimina = 0;
    selectedName.clear();

    Browser &window = browser();
    controls::need(window.but_bro[0], "browser.but_bro(0)").setEnabled(false);
    controls::need(window.but_bro[1], "browser.but_bro(1)").setEnabled(false);
    controls::need(window.but_app, "browser.but_app").setEnabled(false);
    controls::need(window.but_rem, "browser.but_rem").setEnabled(false);

    platform::PictureCache cache;
    Scan scan = scanFolder(cartella, QThreadPool::globalInstance(), cache);
    qbrow = int(scan.positions.size());
    // Tables indexed from 1; a rescan that finds nothing leaves them as they were.
    if (qbrow > 0) {
        qitem.assign(1, 0);
        qitem.insert(qitem.end(), scan.positions.begin(), scan.positions.end());
        entryNames.assign(1, QString());
        entryNames.insert(entryNames.end(), scan.names.begin(), scan.names.end());
        miniatura.assign(1, Picture());
        miniatura.insert(miniatura.end(), scan.thumbnails.begin(), scan.thumbnails.end());
    }

    window.but_bro[1]->setEnabled(qbrow > 8);
    qpoint = 1;
    refreparziale(1);
}

void refreparziale(int start)
{
    Browser &window = browser();
    int j = 1;
    if (qbrow > 0 && start >= 1) {
        for (int k = start; j <= 8 && k <= qbrow && size_t(k) < miniatura.size(); ++j, ++k)
            controls::need(window.iwell[j], "browser.iwell").setImage(miniatura[size_t(k)]);
    }
    for (; j <= 8; ++j)
        controls::need(window.iwell[j], "browser.iwell").setImage(Picture());
}

} // namespace modbrowser
