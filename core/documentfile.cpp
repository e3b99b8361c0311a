#include "core/documentfile.h"

#include "core/builtinpictures.h"
#include "core/rowlist.h"
#include "platform/numbers.h"
#include "platform/textstream.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace DocumentFile {

QByteArray write(const std::vector<Globali::Row> &rows, const std::vector<Globali::RowRefs> &refs, int qdati)
{
    platform::CrLineWriter out;
    out.writeLine(platform::Str(qdati));
    const size_t count = size_t(qMax(0, qdati + 1));
    for (size_t i = 0; i < count && i < rows.size(); ++i) {
        for (int field = 0; field <= 20; ++field)
            out.writeLine(platform::Str(rows[i][size_t(field)]));
        for (int slot = 0; slot < Globali::kSlots; ++slot)
            out.writeLine(i < refs.size() ? refs[i][size_t(slot)] : QString());
    }
    for (size_t i = 0; i < count && i < rows.size(); ++i)
        for (int field = 21; field <= 23; ++field)
            out.writeLine(platform::Str(rows[i][size_t(field)]));
    return out.bytes();
}

Content read(QIODevice *device)
{
    platform::LineReader in(device);
    auto number = [&in] { return platform::toInteger(platform::Val(in.readLine())); };

    Content content;
    int last = number();
    if (last < -1 || last >= kMaxRows)
        last = -1;
    content.qdati = last;
    const size_t count = size_t(last + 1);
    content.rows.assign(count, Globali::Row{});
    content.refs.assign(count, Globali::RowRefs{});
    for (size_t i = 0; i < count; ++i) {
        for (int field = 0; field <= 20; ++field)
            content.rows[i][size_t(field)] = number();
        for (int slot = 0; slot < Globali::kSlots; ++slot)
            content.refs[i][size_t(slot)] = in.readTextLine();
    }
    for (size_t i = 0; i < count; ++i)
        for (int field = 21; field <= 23; ++field)
            content.rows[i][size_t(field)] = number();
    return content;
}

} // namespace DocumentFile

namespace Globali {

bool salva_presentazione(const platform::FolderItem &file)
{
    return file.writeAtomically(DocumentFile::write(dati, fmappa, qdati));
}

Picture resolveReference(const QString &reference)
{
    if (reference.isEmpty())
        return {};
    if (reference.startsWith(kBuiltinPrefix)) {
        const int n = platform::toInteger(platform::Val(reference.mid(kBuiltinPrefix.size())));
        // Only 1..22 name a built-in texture; anything else gives no picture.
        return (n >= 1 && n <= 22) ? texture[size_t(n)] : Picture();
    }
    const std::optional<platform::FolderItem> item = platform::FolderItem::fromPath(reference);
    if (!item || !item->exists())
        return notfound();
    return item->openAsPicture();
}

void apri_presentazione(const std::optional<platform::FolderItem> &file)
{
    if (!file)
        return;
    rowList().removeAll();
    qdati = 0;
    resizeRows(1);
    disegno.reset();

    // A file that cannot be opened as text leaves the empty document.
    QFile device(file->absolutePath());
    if (!QFileInfo(device.fileName()).isFile() || !device.open(QIODevice::ReadOnly))
        return;
    DocumentFile::Content content = DocumentFile::read(&device);
    device.close();

    qdati = content.qdati;
    dati = std::move(content.rows);
    fmappa = std::move(content.refs);
    mappa.assign(dati.size(), RowPictures{});

    // One file named by many slots is read once; the slots share the picture.
    QHash<QString, Picture> files;
    for (size_t i = 0; i < dati.size(); ++i) {
        rowList().addLine(rowLine(dati[i][1]));
        for (int slot = 0; slot < kSlots; ++slot) {
            const QString &reference = fmappa[i][size_t(slot)];
            const bool isFile = !reference.isEmpty() && !reference.startsWith(kBuiltinPrefix);
            if (isFile) {
                auto known = files.constFind(reference);
                if (known != files.constEnd()) {
                    mappa[i][size_t(slot)] = known.value();
                    continue;
                }
            }
            mappa[i][size_t(slot)] = resolveReference(reference);
            // A missing notfound resource is asked again for every slot.
            if (isFile && mappa[i][size_t(slot)])
                files.insert(reference, mappa[i][size_t(slot)]);
        }
    }
}

} // namespace Globali
