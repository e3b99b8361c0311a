#include "catalogue/modbrowser.h"

#include "catalogue/browser.h"
#include "core/documentfile.h"
#include "editor/controls.h"
#include "platform/window.h"

// The rescan and the filling of the wells. The rescan has no reader or
// renderer of its own: each entry goes through the one document in memory
// and the thumbnail renderer, so afterwards the document is the last entry.
namespace modbrowser {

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

    // One listing for the whole scan: positions are those of
    // FolderItem::item, and nothing else changes the folder meanwhile.
    const std::vector<platform::FolderItem> items = cartella.items();
    for (size_t i = 0; i < items.size(); ++i) {
        const platform::FolderItem &item = items[i];
        if (!isEntry(item))
            continue;
        ++qbrow;
        qitem.resize(size_t(qbrow) + 1);
        miniatura.resize(size_t(qbrow) + 1);
        entryNames.resize(size_t(qbrow) + 1);
        qitem[size_t(qbrow)] = int(i) + 1;
        entryNames[size_t(qbrow)] = item.name();
        // A damaged entry reads as some document all the same; when no
        // thumbnail can be made of it, its well stays empty and a click
        // still opens it.
        Globali::apri_presentazione(item);
        nonvisualizza();
        miniatura[size_t(qbrow)] = disegnino;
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
