#include "core/language.h"

namespace Language {

QString keyHint(const QString &base, QChar key)
{
    return base + QStringLiteral("  ") + QChar(kCommandKeySign) + key;
}

const std::array<MenuText, 17> &menuTexts()
{
    static const std::array<MenuText, 17> texts = {{
        {"FileMenu", QStringLiteral("&File"), QStringLiteral("&Archivio")},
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

QString catalogueMessage(CatalogueMessage message, bool english)
{
    switch (message) {
    case CatalogueMessage::NotEntered:
        return english ? QStringLiteral("The current texture could not be saved: the browser was not opened.")
                       : QStringLiteral("Impossibile salvare la texture attuale: il catalogo non è stato aperto.");
    case CatalogueMessage::SnapshotUnreadable:
        return english ? QStringLiteral("The texture saved on entering the browser could not be read back.")
                       : QStringLiteral("Impossibile rileggere la texture salvata all'apertura del catalogo.");
    case CatalogueMessage::DuplicatedName:
        return english ? QStringLiteral("Duplicated name, please change..")
                       : QStringLiteral("Nome esistente, sceglierne un'altro..");
    case CatalogueMessage::InvalidName:
        return english ? QStringLiteral("Invalid name, please change..")
                       : QStringLiteral("Nome non valido, sceglierne un altro..");
    case CatalogueMessage::NotStored:
        return english ? QStringLiteral("The texture could not be added to the browser.")
                       : QStringLiteral("Impossibile aggiungere la texture al catalogo.");
    case CatalogueMessage::NotDeleted:
        return english ? QStringLiteral("The texture could not be deleted from the browser.")
                       : QStringLiteral("Impossibile eliminare la texture dal catalogo.");
    case CatalogueMessage::FolderNotCreated:
        return english ? QStringLiteral("The texture folder could not be created.")
                       : QStringLiteral("Impossibile creare la cartella delle texture.");
    }
    return {};
}

QString bilingual(const char *english, const char *italian)
{
    return QString::fromUtf8(english) + QStringLiteral("/\r") + QString::fromUtf8(italian);
}

QString helpLineAfterSwitch(const QString &current, bool english)
{
    if (current.isEmpty() || current == startTexts(!english).startHelp)
        return startTexts(english).startHelp;
    return startTexts(english).generalHelp;
}

} // namespace Language
