/*
 * Reads any bytes as a texture document into Globali's shared state, gives each row's slots their
 * pictures and renders the result upright and then rotated. The constructor installs the row list
 * and texture view providers, sets up Globali and modbrowser, loads the built-in textures and
 * saves two pictures whose resolved references slotPicture later serves by file name. The
 * destructor clears the providers. Each run first drops the previous rendering, so no input sees
 * what an earlier one left behind.
 */
#include "documentrun.h"

#include "catalogue/modbrowser.h"
#include "core/builtinpictures.h"
#include "core/documentfile.h"
#include "core/globali.h"
#include "core/renderer.h"
#include "core/rowlist.h"
#include "platform/folderitem.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

DocumentRun::DocumentRun()
{
    m_services.screen = QSize(400, 300);
    // Both providers capture this, so the destructor must clear them before m_list and m_view are
    // destroyed.
    Globali::setRowListProvider([this]() -> RowList & { return m_list; });
    Globali::setTextureViewProvider([this]() -> TextureView & { return m_view; });
    Globali::initialise();
    modbrowser::initialise();
    Globali::zoom = 1;
    // Texture numbers 1 to 22 each get their built-in picture.
    for (int n = 1; n <= 22; ++n)
        Globali::texture[size_t(n)] = BuiltinPictures::textureNumber(n);

    // An opaque picture and a translucent one of odd sizes, so both the
    // covering and the blending paths of the painter are reached.
    QImage opaque(17, 11, QImage::Format_RGB32);
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            opaque.setPixel(x, y, qRgb(15 * x, 23 * y, 128));
    QImage clear(3, 2, QImage::Format_ARGB32);
    clear.fill(qRgba(200, 40, 90, 100));
    const std::pair<QString, QImage> files[] = {{QStringLiteral("a.png"), opaque}, {QStringLiteral("b.png"), clear}};
    for (const auto &[name, image] : files) {
        // The picture is saved into the services' folder and resolved from there, and the hash
        // keys it by its bare name.
        image.save(m_services.path(name));
        m_files.insert(name, Globali::resolveReference(name));
    }
}

DocumentRun::~DocumentRun()
{
    Globali::setRowListProvider({});
    Globali::setTextureViewProvider({});
}

Picture DocumentRun::slotPicture(const QString &reference) const
{
    if (reference.isEmpty() || reference.startsWith(Globali::kBuiltinPrefix))
        return Globali::resolveReference(reference);
    // Only the file-name part counts: "/any/dir/a.png" gets the saved a.png, while any name other
    // than the two saved ones gets notfound().
    return m_files.value(QFileInfo(reference).fileName(), notfound());
}

void DocumentRun::run(const QByteArray &bytes)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    DocumentFile::Content content = DocumentFile::read(&device);
    // Each input is rendered afresh, as after opening a file.
    Globali::disegno.reset();

    Globali::qdati = content.qdati;
    Globali::dati = std::move(content.rows);
    Globali::fmappa = std::move(content.refs);
    // One RowPictures per row, so the loop below can index mappa by row.
    Globali::mappa.assign(Globali::dati.size(), Globali::RowPictures{});
    m_list.removeAll();
    for (size_t i = 0; i < Globali::dati.size(); ++i) {
        // Each row's line in the list comes from its field 1.
        m_list.addLine(Globali::rowLine(Globali::dati[i][1]));
        for (size_t slot = 0; slot < size_t(Globali::kSlots); ++slot)
            Globali::mappa[i][slot] = slotPicture(Globali::fmappa[i][slot]);
    }

    // Both orientations render the same document.
    for (const bool rotated : {false, true}) {
        Globali::ruotato = rotated;
        Globali::visualizza(true);
    }
    modbrowser::nonvisualizza();
}
