/*
 * Holds every user-visible text in English and Italian and picks one by Globali::lingua. kTexts is
 * indexed directly by the Text value, and a compile-time check ties it to the enumeration's order.
 * text appends a key hint when an entry has one. menuTexts pairs menu identifiers with texts.
 * bothLanguages, helpTag and helpLineAfterSwitch build texts that show both languages or switch
 * between them.
 */
#include "core/language.h"

#include "core/globali.h"

#include <iterator>

namespace Language {

namespace {

// One row of kTexts; both captions are UTF-8 byte strings, decoded only when fetched.
struct Entry {
    Text id;
    const char *english;
    const char *italian;
    // An entry that omits the key leaves 0, which text reads as no hint.
    char16_t key = 0; // a key hint both captions end in
};

// Entries must stay in Text order: a new text goes into the enumeration and into this table at the
// same place, or the static_assert below fails to compile. Callers fill %1 and %2 with
// QString::arg. In LinkNotFollowed %2 appears twice, and the two-argument arg fills both
// occurrences. Help captions hold \r between their two lines.
constexpr Entry kTexts[] = {
    {Text::MenuFile, "&File", "&Archivio"},
    {Text::MenuNew, "New", "Nuovo"},
    {Text::MenuQuit, "Quit", "Esci"},
    {Text::MenuOpen, "Open..", "Apri.."},
    {Text::MenuSave, "Save..", "Registra.."},
    {Text::MenuExport, "Export texture..", "Esporta texture.."},
    {Text::MenuClear, "Clear", "Cancella"},
    {Text::MenuCopy, "Copy", "Copia"},
    {Text::MenuCut, "Cut", "Taglia"},
    {Text::MenuUndo, "Undo", "Annulla"},
    {Text::MenuPaste, "Paste", "Incolla"},
    {Text::MenuBrowser, "Browser", "Catalogo"},
    {Text::MenuControl, "Control", "Controlli"},
    {Text::MenuAddRow, "Add row", "Aggiungi fila"},
    {Text::MenuDuplicateRow, "Duplicate row", "Duplica fila"},
    {Text::MenuDeleteRow, "Delete row", "Elimina fila"},
    {Text::MenuRotate, "Rotate", "Ruota"},

    {Text::ControlTitle, "Control", "Controlli"},
    {Text::ControlBrowser, "Browser..", "Catalogo..", u'B'},
    {Text::ControlAddRow, "Add row", "Aggiungi fila", u'+'},
    {Text::ControlDuplicateRow, "Duplicate row", "Duplica fila", u'='},
    {Text::ControlDeleteRow, "Delete row", "Elimina fila", u'-'},
    {Text::ControlBorder, "Border", "Bordo"},
    {Text::ControlHeight, "Height", "Altezza"},
    {Text::ControlWidth1, "Width 123", "Passo 123"},
    {Text::ControlWidth2, "Width _2_", "Passo _2_"},
    {Text::ControlWidth3, "Width __3", "Passo _3_"},
    {Text::ControlOffset, "Offset%", "Scarto%"},
    {Text::StartHelp, "Push <Add row>\rfor creating a new row of texture",
     "Scegli <Aggiungi fila>\rper creare una fila di texture"},
    {Text::GeneralHelp, "Help", "Aiuto"},
    {Text::RowSelectedHelp, "Use controls below for editing\rmeasures, colors or textures",
     "Usa i controlli in basso per cambiare\rmisure, colori e textures"},
    {Text::NoRowSelectedHelp, "Select a row from list for activating\rsliders and editing measures",
     "Seleziona una fila dalla lista per\rattivare gli slider e editare le misure"},

    {Text::BrowserTitle, "Browser", "Catalogo"},
    {Text::BrowserControl, "Control..", "Controlli..", u'E'},
    {Text::BrowserEdit, "Edit this texture", "Modifica questa texture"},
    {Text::BrowserDelete, "Delete this texture", "Elimina questa texture"},
    {Text::BrowserAdd, "Add current texture", "Aggiungi attuale al catalogo"},
    {Text::BrowserFolder, "Select texture folder", "Scegli la cartella con texture"},
    {Text::BrowserEnteredHelp, "Choose a saved texture by clicking upon a thumbnail",
     "Scegli una texture dal catalogo cliccando sulle miniature"},
    {Text::BrowserChosenHelp, "Edit or delete texture from browser by clicking buttons below",
     "Modifica o elimina dal catalogo la texture cliccando sui bottoni"},

    {Text::NotEntered, "The current texture could not be saved: the browser was not opened.",
     "Impossibile salvare la texture attuale: il catalogo non è stato aperto."},
    {Text::SnapshotUnreadable, "The texture saved on entering the browser could not be read back.",
     "Impossibile rileggere la texture salvata all'apertura del catalogo."},
    {Text::DuplicatedName, "Duplicated name, please change..", "Nome esistente, sceglierne un'altro.."},
    {Text::InvalidName, "Invalid name, please change..", "Nome non valido, sceglierne un altro.."},
    {Text::NotStored, "The texture could not be added to the browser.",
     "Impossibile aggiungere la texture al catalogo."},
    {Text::NotDeleted, "The texture could not be deleted from the browser.",
     "Impossibile eliminare la texture dal catalogo."},
    {Text::FolderNotCreated, "The texture folder could not be created.",
     "Impossibile creare la cartella delle texture."},
    {Text::DeleteWithKeptCopy,
     "A save of \"%1\" did not finish, and its content from before that save is kept at \"%2\". Delete both "
     "from the browser?",
     "Una registrazione di \"%1\" non si è conclusa, e il contenuto precedente a quella registrazione è "
     "conservato in \"%2\". Eliminarli entrambi dal catalogo?"},

    {Text::ChooserTitle, "Textures and Shapes", "Texture e Forme"},
    {Text::ChooserRemove, "Remove", "Elimina"},
    {Text::ChooserOpen, "Open..", "Apri.."},
    {Text::ChooserRoundedCorners, "Rounded corners", "Angoli arrotondati"},
    {Text::ChooserPictureFiles, "Pictures", "Immagini"},
    {Text::ChooserAllFiles, "All files", "Tutti i file"},

    {Text::StoreTitle, "Add current..", "Aggiungi attuale.."},
    {Text::StoreName, "Name", "Nome"},
    {Text::StoreCancel, "Cancel", "Annulla"},
    {Text::StoreAdd, "Add", "Aggiungi"},

    {Text::SaveFailed, "The texture could not be saved.", "Impossibile registrare la texture."},
    {Text::ExportPrompt, "Export texture", "Esporta texture"},
    {Text::ExportFailed, "The texture could not be exported.", "Impossibile esportare la texture."},
    {Text::OpenFailed, "The texture \"%1\" could not be opened.", "Impossibile aprire la texture \"%1\"."},
    {Text::OwnFileName, "The program keeps its own working files under this name: please choose another.",
     "Il programma usa questo nome per i propri file di lavoro: sceglierne un altro."},
    {Text::KeptCopyInTheWay,
     "Nothing was written: a copy of this file, kept by an earlier save that did not finish, is still at "
     "\"%1\". Compare the two, keep what you need and remove the copy, then try again.",
     "Non è stato scritto nulla: una copia di questo file, conservata da una registrazione precedente non "
     "conclusa, si trova ancora in \"%1\". Confrontare i due file, tenere ciò che serve e rimuovere la copia, "
     "poi riprovare."},
    {Text::KeptCopyAfterWrite,
     "The file could not be written and may be damaged: its content from before the save is kept at \"%1\".",
     "Impossibile scrivere il file, che potrebbe essere danneggiato: il contenuto precedente alla registrazione "
     "è conservato in \"%1\"."},
    {Text::KeptCopyFound,
     "A save of \"%1\" did not finish: its content from before that save is kept at \"%2\". Neither file has "
     "been changed; compare them and keep the one you need.",
     "Una registrazione di \"%1\" non si è conclusa: il contenuto precedente a quella registrazione è "
     "conservato in \"%2\". Nessuno dei due file è stato modificato; confrontarli e tenere quello che serve."},
    {Text::LinkNotFollowed,
     "Nothing was written: \"%1\" is a link made by %2 in a folder that other accounts may change, so it is "
     "not followed. Save under the name of the file itself, or ask %2 about the link.",
     "Non è stato scritto nulla: \"%1\" è un collegamento creato da %2 in una cartella che altri account possono "
     "modificare, perciò non viene seguito. Registrare con il nome del file stesso, o chiedere a %2 del "
     "collegamento."},
    {Text::ColourPrompt, "Color", "Colore"},
    {Text::CopyNoChannel,
     "Zellaro is already running with this application folder but has no channel through which a later start "
     "could hand it documents, so it cannot open them. Quit Zellaro and start it again. This start ends.",
     "Zellaro è già in esecuzione con questa cartella dell'applicazione ma non ha un canale attraverso cui un "
     "avvio successivo possa passargli i documenti, quindi non può aprirli. Esci da Zellaro e avvialo di nuovo. "
     "Questo avvio termina."},
    {Text::CopyNoAnswer,
     "Zellaro is already running with this application folder but did not answer in time, so it cannot open the "
     "documents. This start ends.",
     "Zellaro è già in esecuzione con questa cartella dell'applicazione ma non ha risposto in tempo, quindi non "
     "può aprire i documenti. Questo avvio termina."},
    {Text::CopyForeignChannel,
     "Zellaro is already running with this application folder, but the channel it names for later starts, %1, "
     "belongs to another account or is not in a private folder of yours, so the documents were not handed to it. "
     "This start ends.",
     "Zellaro è già in esecuzione con questa cartella dell'applicazione, ma il canale che indica per gli avvii "
     "successivi, %1, appartiene a un altro account o non si trova in una tua cartella privata, quindi i "
     "documenti non gli sono stati passati. Questo avvio termina."},
    {Text::LockUnsafe, "Zellaro cannot start: its lock file %1 is not a plain file of yours.",
     "Zellaro non può partire: il file di blocco %1 non è un file normale tuo."},
    {Text::UnexpectedError, "An unexpected error ended Zellaro.", "Un errore imprevisto ha chiuso Zellaro."},

    {Text::FlagTag, "click here for english language", "clicca qui per l'italiano"},
    {Text::FlagsCaption, "Click on us flag for english", "Clicca sul tricolore per l'italiano"},
    {Text::TagAddRow, "Add or insert a row", "Aggiunge o inserisce una fila"},
    {Text::TagDuplicateRow, "Duplicate selected row", "Duplica la fila selezionata"},
    {Text::TagDeleteRow, "Delete selected row", "Cancella la fila selezionata"},
    {Text::TagBrowser, "Switch to browser", "Vai al catalogo"},
    {Text::TagRowList, "Select the row to edit", "Selezionare la fila da editare"},
    {Text::TagBorderColour, "choose color for border", "scegli il colore per il bordo"},
    {Text::TagRowColour, "choose color for whole row", "scegli il colore per tutta la fila"},
    {Text::TagTileColour, "choose color for this tile", "scegli il colore per questa piastrella"},
    {Text::TagBorderTexture, "Open a texture file for border", "Apri un file con texture per il bordo"},
    {Text::TagRowTexture, "Open a texture file for whole row", "Apri un file con texture per tutta la fila"},
    {Text::TagTileTexture, "Open a texture file for this tile", "Apri un file con texture per questa piastrella"},
    {Text::TagBackToControl, "Back to control palette", "Ritorna alla finestra di controllo"},
    {Text::TagPrevious, "Previous eight textures", "Otto textures precedenti"},
    {Text::TagNext, "Next eight textures", "Otto textures successive"},
    {Text::TagEdit, "Edit choosen texture", "Modifica la texture scelta"},
    {Text::TagAdd, "Add current texture into browser", "Aggiunge la texture attuale al catalogo"},
    {Text::TagFolder, "Choose texture folder", "Sceglie la cartella con texture"},
    {Text::TagDelete, "Delete choosen texture", "Elimina la texture scelta"},
};

// The table is indexed by Text: one row per text, in the enumeration's order.
constexpr bool tableFollowsEnumeration()
{
    // Checks at compile time that entry k has id Text(k) and that the table has exactly
    // Text::Count entries; any gap, swap or extra entry fails.
    for (size_t k = 0; k < std::size(kTexts); ++k) {
        if (kTexts[k].id != Text(k))
            return false;
    }
    return std::size(kTexts) == size_t(Text::Count);
}
// Because of this check, text can index kTexts by the enumeration value without searching.
static_assert(tableFollowsEnumeration(), "one row per Text, in order");

} // namespace

QString keyHint(const QString &base, QChar key)
{
    // The base text, two spaces, the command-key sign, then the key: keyHint("Add row", '+') gives
    // "Add row  " followed by that sign and "+".
    return base + QStringLiteral("  ") + QChar(kCommandKeySign) + key;
}

bool isEnglish()
{
    // Only 1 means English. 0, the value initialise sets, and any other value give Italian.
    return Globali::lingua == 1;
}

// Follows the current language; the two-argument form lets a caller ask for either language
// whatever lingua holds.
QString text(Text id)
{
    return text(id, isEnglish());
}

QString text(Text id, bool english)
{
    // id must be a real text below Text::Count, because the table has no entry for Count itself.
    const Entry &entry = kTexts[size_t(id)];
    // Decoded as UTF-8 because the Italian captions hold accented letters such as "è".
    const QString base = QString::fromUtf8(english ? entry.english : entry.italian);
    // Both languages get the same hint: ControlAddRow reads "Add row" or "Aggiungi fila", each
    // followed by the hint for '+'.
    return entry.key ? keyHint(base, QChar(entry.key)) : base;
}

// Seventeen pairs, one for each menu text from MenuFile to MenuRotate, in table order; MenuExport
// is paired with the identifier "FileImportfolder".
const std::array<MenuText, 17> &menuTexts()
{
    // Built once, on the first call, and shared afterwards; C++ runs this initialisation only once
    // even when threads call it together.
    static const std::array<MenuText, 17> texts = {{
        {"FileMenu", Text::MenuFile},
        {"FileNew", Text::MenuNew},
        {"FileQuit", Text::MenuQuit},
        {"FileOpen", Text::MenuOpen},
        {"FileSave", Text::MenuSave},
        {"FileImportfolder", Text::MenuExport},
        {"EditClear", Text::MenuClear},
        {"EditCopy", Text::MenuCopy},
        {"EditCut", Text::MenuCut},
        {"EditUndo", Text::MenuUndo},
        {"EditPaste", Text::MenuPaste},
        {"TextureBrowser", Text::MenuBrowser},
        {"TextureControl", Text::MenuControl},
        {"TextureAddRow", Text::MenuAddRow},
        {"TextureDuplicateRow", Text::MenuDuplicateRow},
        {"TextureDeleteRow", Text::MenuDeleteRow},
        {"TextureRotate", Text::MenuRotate},
    }};
    return texts;
}

QString bothLanguages(Text id, QStringView between)
{
    // English first, then the separator, then Italian; text(id, bool) ignores lingua here, and any
    // key hint appears in both halves.
    QString both = text(id, true);
    both += between;
    return both + text(id, false);
}

QString helpTag(Text id)
{
    // helpTag(TagAddRow) gives "Add or insert a row/", a carriage return, then "Aggiunge o
    // inserisce una fila".
    return bothLanguages(id, u"/\r");
}

// english is the language being switched to, so current is compared with the start help of the
// other language.
QString helpLineAfterSwitch(const QString &current, bool english)
{
    // An empty line, or the start help of the other language, becomes the start help in the chosen
    // one: switching to English from "Scegli <Aggiungi fila>..." gives "Push <Add row>...".
    if (current.isEmpty() || current == text(Text::StartHelp, !english))
        return text(Text::StartHelp, english);
    // Any other line, such as the row-selected help, becomes the plain "Help" or "Aiuto".
    return text(Text::GeneralHelp, english);
}

} // namespace Language
