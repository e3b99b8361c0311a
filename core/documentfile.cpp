#include "core/documentfile.h"

#include "core/builtinpictures.h"
#include "core/rowlist.h"
#include "platform/numbers.h"
#include "platform/services.h"
#include "platform/textstream.h"

#include <QFile>

namespace DocumentFile {

namespace {

// A reference longer than any path the system can open names no file, and
// as a line it would end the document for the reader.
QByteArray referenceLine(const QString &reference)
{
    // An over-long reference is written as an empty line, which reads back as an empty reference
    // and so gives no picture.
    QByteArray line = reference.toLatin1();
    if (line.size() > platform::LineReader::kMaxLineBytes)
        line.clear();
    return line;
}

// The index of the last row that line 1 announces; -1, no rows, for a count
// the reader does not accept.
int lastRow(QByteArrayView line)
{
    // Accepts -1 to kMaxRows-1. "3" gives 3, which means four rows; "10000" or "-5" gives -1.
    const int last = platform::toInteger(platform::Val(line));
    return last < -1 || last >= kMaxRows ? -1 : last;
}

// A row is a line for each of its fields and each slot's reference.
constexpr qsizetype kLinesPerRow = Globali::kFields + Globali::kSlots;

// The most lines the reader will take: those of the rows line 1 announces,
// taking the line as ending at a carriage return or at a line feed, since
// which of them ends it depends on the lines that follow.
qsizetype linesAnnounced(QIODevice *device)
{
    const QByteArray start = device->peek(platform::LineReader::kMaxLineBytes + 1);
    const QByteArray byCr = start.left(start.contains('\r') ? start.indexOf('\r') : start.size());
    const QByteArray byAnyEnd = byCr.left(byCr.contains('\n') ? byCr.indexOf('\n') : byCr.size());
    // Both readings are tried and the larger is taken, never below 0. For "3\r" both give 3, and
    // the cap is 1 + 29 × 4 = 117 lines, since each row takes kFields + kSlots = 29 lines.
    const int last = qMax(0, qMax(lastRow(byCr), lastRow(byAnyEnd)));
    return 1 + kLinesPerRow * qsizetype(last + 1);
}

} // namespace

QByteArray write(const std::vector<Globali::Row> &rows, const std::vector<Globali::RowRefs> &refs, int qdati)
{
    platform::CrLineWriter out;
    out.writeLine(platform::Str(qdati));
    // A qdati of -1 or less writes no rows. The loops also stop at the end of rows, whichever
    // limit comes first.
    const size_t count = size_t(qMax(0, qdati + 1));
    for (size_t i = 0; i < count && i < rows.size(); ++i) {
        for (int field = 0; field <= 20; ++field)
            out.writeLine(platform::Str(rows[i][size_t(field)]));
        for (int slot = 0; slot < Globali::kSlots; ++slot)
            out.writeLine(referenceLine(i < refs.size() ? refs[i][size_t(slot)] : QString()));
    }
    // Fields 21-23 of all rows come after every row's first part, which is the order read expects.
    for (size_t i = 0; i < count && i < rows.size(); ++i)
        for (int field = 21; field <= 23; ++field)
            out.writeLine(platform::Str(rows[i][size_t(field)]));
    return out.bytes();
}

Content read(QIODevice *device)
{
    platform::LineReader in(device, linesAnnounced(device));
    // Each call consumes exactly one line of the file.
    auto number = [&in] { return platform::toInteger(platform::Val(in.readLineView())); };

    Content content;
    const int last = lastRow(in.readLineView());
    content.qdati = last;
    // A last of -1 means no rows: count is 0 and the tables stay empty.
    const size_t count = size_t(last + 1);
    content.rows.assign(count, Globali::Row{});
    content.refs.assign(count, Globali::RowRefs{});
    for (size_t i = 0; i < count; ++i) {
        for (int field = 0; field <= 20; ++field)
            content.rows[i][size_t(field)] = number();
        for (int slot = 0; slot < Globali::kSlots; ++slot)
            content.refs[i][size_t(slot)] = QString::fromLatin1(in.readLineView());
    }
    for (size_t i = 0; i < count; ++i)
        for (int field = 21; field <= 23; ++field)
            content.rows[i][size_t(field)] = number();
    return content;
}

std::vector<Globali::RowPictures> pictures(const std::vector<Globali::RowRefs> &refs, platform::PictureCache &cache,
                                           const Globali::Textures &textures)
{
    platform::PictureCache::Read read(cache);
    std::vector<Globali::RowPictures> result(refs.size());
    for (size_t i = 0; i < refs.size(); ++i)
        for (size_t slot = 0; slot < size_t(Globali::kSlots); ++slot)
            result[i][slot] = Globali::resolveReference(refs[i][slot], read, textures);
    return result;
}

} // namespace DocumentFile

namespace Globali {

QString keepFolder()
{
    return platform::services().appFolder();
}

platform::FileWriter::Result salva_presentazione(const platform::FolderItem &file)
{
    // Serialises the global tables dati and fmappa together with qdati.
    return file.writeAtomically(DocumentFile::write(dati, fmappa, qdati), keepFolder());
}

QString failedWriteMessage(const platform::FileWriter::Result &written, Language::Text failed)
{
    using Outcome = platform::FileWriter::Outcome;
    const QString copy = QFile::decodeName(written.copy);
    // The kept-copy and refused-link outcomes each get their own text; any other outcome shows the
    // failure text the caller passed in.
    if (written.outcome == Outcome::CopyInTheWay)
        return Language::text(Language::Text::KeptCopyInTheWay).arg(copy);
    if (written.outcome == Outcome::CopyKept)
        return Language::text(Language::Text::KeptCopyAfterWrite).arg(copy);
    if (written.outcome == Outcome::LinkRefused)
        return Language::text(Language::Text::LinkNotFollowed).arg(QFile::decodeName(written.link), written.linkOwner);
    return Language::text(failed);
}

std::optional<QString> keptCopyNotice(const platform::FolderItem &document)
{
    const std::optional<QString> copy = document.keptCopy(keepFolder());
    if (!copy)
        return std::nullopt;
    return Language::text(Language::Text::KeptCopyFound).arg(document.name(), *copy);
}

bool saveSnapshot(const platform::FolderItem &file, platform::FolderItem::Sync sync)
{
    return file.writeOwnFile(DocumentFile::write(dati, fmappa, qdati), sync);
}

Picture resolveReference(const QString &reference, platform::PictureCache::Read &read, const Textures &textures)
{
    // An empty reference gives no picture, not the notfound placeholder.
    if (reference.isEmpty())
        return {};
    if (reference.startsWith(kBuiltinPrefix)) {
        // For "xxintmappaxx7", n is 7 and the picture is textures[7].
        const int n = platform::toInteger(platform::Val(reference.mid(kBuiltinPrefix.size())));
        // Only 1..22 name a built-in texture; anything else gives no picture.
        return (n >= 1 && n <= 22) ? textures[size_t(n)] : Picture();
    }
    const platform::PictureCache::Result found = read.open(platform::nativePath(reference));
    switch (found.outcome) {
    case platform::PictureCache::Outcome::Decoded:
        return found.picture;
    // A file that exists but cannot be decoded gives none; a missing or over-budget file gives the
    // placeholder below, which may itself be none if its resource did not load.
    case platform::PictureCache::Outcome::Unreadable:
        return {};
    case platform::PictureCache::Outcome::Missing:
    case platform::PictureCache::Outcome::OverBudget:
        break;
    }
    return notfound();
}

Picture resolveReference(const QString &reference)
{
    // The cache is used by this call alone, and the default texture table applies.
    platform::PictureCache cache;
    platform::PictureCache::Read read(cache);
    return resolveReference(reference, read);
}

bool apri_presentazione(const std::optional<platform::FolderItem> &file, Unopenable unopenable)
{
    platform::PictureCache cache;
    return apri_presentazione(file, cache, unopenable);
}

namespace {

// The reader once the file has been tried: device is open when opened.
bool readOpened(QFile &device, bool opened, platform::PictureCache &cache, Unopenable unopenable)
{
    // With Keeps, an unopened file returns here before anything is reset, so the document stays as
    // it was.
    if (!opened && unopenable == Unopenable::Keeps)
        return false;

    // Resets to one zeroed row, qdati 0 and no drawing. With Empties, an unopened file ends on
    // this empty document.
    rowList().removeAll();
    qdati = 0;
    resizeRows(1);
    disegno.reset();
    if (!opened)
        return false;

    DocumentFile::Content content = DocumentFile::read(&device);
    // The device is closed before pictures are resolved; everything after this needs only the
    // content already read.
    device.close();

    qdati = content.qdati;
    dati = std::move(content.rows);
    fmappa = std::move(content.refs);
    mappa = DocumentFile::pictures(fmappa, cache);
    // Adds one row-list line per row, built from the row's height field 1, so list index and row
    // index match.
    for (const Row &row : dati)
        rowList().addLine(rowLine(row[1]));
    return true;
}

} // namespace

bool apri_presentazione(const std::optional<platform::FolderItem> &file, platform::PictureCache &cache,
                        Unopenable unopenable)
{
    if (!file)
        return false;
    QFile device;
    // An unopened file still goes to readOpened, which uses unopenable to decide whether to reset.
    const bool opened = file->openForReading(device);
    return readOpened(device, opened, cache, unopenable);
}

bool readSnapshot(const platform::FolderItem &snapshot)
{
    platform::PictureCache cache;
    QFile device;
    // A snapshot that cannot be opened always leaves the document as it was.
    const bool opened = snapshot.openOwnForReading(device);
    return readOpened(device, opened, cache, Unopenable::Keeps);
}

} // namespace Globali
