#include "core/language.h"

#include "catalogue/browser.h"
#include "editor/controls.h"
#include "editor/start.h"
#include "platform/errors.h"
#include "shell/menubar.h"

#include <QAction>

namespace Language {

QString keyHint(const QString &base, QChar key)
{
    return base + QStringLiteral("  ") + controls::PushButton::commandKeySign() + key;
}

const std::array<MenuText, 17> &menuTexts()
{
    static const std::array<MenuText, 17> texts = {{
        {"FileMenu", QStringLiteral("File"), QStringLiteral("Archivio")},
        {"FileNew", QStringLiteral("New"), QStringLiteral("Nuovo")},
        {"FileQuit", QStringLiteral("Quit"), QStringLiteral("Esci")},
        {"FileOpen", QStringLiteral("Open.."), QStringLiteral("Apri..")},
        {"FileSave", QStringLiteral("Save.."), QStringLiteral("Registra..")},
        {"FileImportfolder", QStringLiteral("Export texture.."), QStringLiteral("Esporta texture..")},
        {"EditClear", QStringLiteral("Clear"), QStringLiteral("Cancella")},
        {"EditCopy", QStringLiteral("Copy"), QStringLiteral("Copia")},
        {"EditCut", QStringLiteral("Cut"), QStringLiteral("Taglia")},
        {"EditUndo", QStringLiteral("Undo"), QStringLiteral("Annulla")},
        {"EditPaste", QStringLiteral("Paste"), QStringLiteral("Incolla")},
        {"TextureBrowser", QStringLiteral("Browser"), QStringLiteral("Catalogo")},
        {"TextureControl", QStringLiteral("Control"), QStringLiteral("Controlli")},
        {"TextureAddRow", QStringLiteral("Add row"), QStringLiteral("Aggiungi fila")},
        {"TextureDuplicateRow", QStringLiteral("Duplicate row"), QStringLiteral("Duplica fila")},
        {"TextureDeleteRow", QStringLiteral("Delete row"), QStringLiteral("Elimina fila")},
        {"TextureRotate", QStringLiteral("Rotate"), QStringLiteral("Ruota")},
    }};
    return texts;
}

StartTexts startTexts(bool english)
{
    if (english) {
        return {QStringLiteral("Control"),
                keyHint(QStringLiteral("Browser.."), QLatin1Char('B')),
                keyHint(QStringLiteral("Add row"), QLatin1Char('+')),
                keyHint(QStringLiteral("Duplicate row"), QLatin1Char('=')),
                keyHint(QStringLiteral("Delete row"), QLatin1Char('-')),
                {QStringLiteral("Border"), QStringLiteral("Height"), QStringLiteral("Width 123"),
                 QStringLiteral("Width _2_"), QStringLiteral("Width __3"), QStringLiteral("Offset%")},
                QStringLiteral("Push <Add row>\rfor creating a new row of texture"),
                QStringLiteral("Help")};
    }
    return {QStringLiteral("Controlli"),
            keyHint(QStringLiteral("Catalogo.."), QLatin1Char('B')),
            keyHint(QStringLiteral("Aggiungi fila"), QLatin1Char('+')),
            keyHint(QStringLiteral("Duplica fila"), QLatin1Char('=')),
            keyHint(QStringLiteral("Elimina fila"), QLatin1Char('-')),
            {QStringLiteral("Bordo"), QStringLiteral("Altezza"), QStringLiteral("Passo 123"),
             QStringLiteral("Passo _2_"), QStringLiteral("Passo _3_"), QStringLiteral("Scarto%")},
            QStringLiteral("Scegli <Aggiungi fila>\rper creare una fila di texture"),
            QStringLiteral("Aiuto")};
}

CatalogueTexts catalogueTexts(bool english)
{
    if (english) {
        return {QStringLiteral("Browser"),
                keyHint(QStringLiteral("Control.."), QLatin1Char('E')),
                QStringLiteral("Edit this texture"),
                QStringLiteral("Delete this texture"),
                QStringLiteral("Add current texture"),
                QStringLiteral("Select texture folder")};
    }
    return {QStringLiteral("Catalogo"),
            keyHint(QStringLiteral("Controlli.."), QLatin1Char('E')),
            QStringLiteral("Modifica questa texture"),
            QStringLiteral("Elimina questa texture"),
            QStringLiteral("Aggiungi attuale al catalogo"),
            QStringLiteral("Scegli la cartella con texture")};
}

QString helpLineAfterSwitch(const QString &current, bool english)
{
    if (current.isEmpty() || current == startTexts(!english).startHelp)
        return startTexts(english).startHelp;
    return startTexts(english).generalHelp;
}

} // namespace Language

namespace Globali {

using controls::need;

namespace {

QAction &menuItem(const char *name)
{
    QAction *action = MenuBar1::get().item(QString::fromLatin1(name));
    if (!action)
        throw NilObjectException(QByteArray("menu item not found: ").append(name).constData());
    return *action;
}

void applyLanguage(bool english)
{
    for (const Language::MenuText &text : Language::menuTexts())
        menuItem(text.item).setText(english ? text.english : text.italian);

    const Language::StartTexts texts = Language::startTexts(english);
    Start &window = start();
    window.setWindowTitle(texts.title);
    need(window.but_cat, "start.but_cat").setCaption(texts.but_cat);
    need(window.but_add, "start.but_add").setCaption(texts.but_add);
    need(window.but_dup, "start.but_dup").setCaption(texts.but_dup);
    need(window.but_del, "start.but_del").setCaption(texts.but_del);
    for (size_t k = 0; k < texts.st_h.size(); ++k)
        need(window.st_h[k], "start.st_h").setText(texts.st_h[k]);

    controls::StaticText &help = need(window.sthelp, "start.sthelp");
    help.setText(Language::helpLineAfterSwitch(help.text(), english));

    applyCatalogueTexts(browser(), english);
}

} // namespace

void local_usa()
{
    applyLanguage(true);
}

void local_ita()
{
    applyLanguage(false);
}

void applyCatalogueTexts(Browser &window, bool english)
{
    const Language::CatalogueTexts texts = Language::catalogueTexts(english);
    window.setWindowTitle(texts.title);
    need(window.but_con, "browser.but_con").setCaption(texts.but_con);
    need(window.but_app, "browser.but_app").setCaption(texts.but_app);
    need(window.but_rem, "browser.but_rem").setCaption(texts.but_rem);
    need(window.but_sav, "browser.but_sav").setCaption(texts.but_sav);
    need(window.but_fol, "browser.but_fol").setCaption(texts.but_fol);
}

} // namespace Globali
