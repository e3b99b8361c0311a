#pragma once

#include <QChar>
#include <QString>
#include <array>

// Every text the program shows in both languages, and the help-line rule.
// Windows take their texts from here by Text, never write out a pair of
// their own; the switch that has the windows apply them is on the window side
// (shell/languageswitch.h).
namespace Language {

// The command-key sign that key-hint captions carry as one character.
inline constexpr char16_t kCommandKeySign = 0xF8FF;

// A caption ending in a key hint: the base text, two blanks, the command-key
// sign U+F8FF and the key.
QString keyHint(const QString &base, QChar key);

enum class Text {
    // The menu items the language switch retitles.
    MenuFile, MenuNew, MenuQuit, MenuOpen, MenuSave, MenuExport, MenuClear, MenuCopy, MenuCut, MenuUndo,
    MenuPaste, MenuBrowser, MenuControl, MenuAddRow, MenuDuplicateRow, MenuDeleteRow, MenuRotate,
    // The main control window.
    ControlTitle, ControlBrowser, ControlAddRow, ControlDuplicateRow, ControlDeleteRow,
    ControlBorder, ControlHeight, ControlWidth1, ControlWidth2, ControlWidth3, ControlOffset,
    StartHelp, GeneralHelp, RowSelectedHelp, NoRowSelectedHelp,
    // The catalogue window.
    BrowserTitle, BrowserControl, BrowserEdit, BrowserDelete, BrowserAdd, BrowserFolder,
    BrowserEnteredHelp, BrowserChosenHelp,
    // The messages of the catalogue, its mode switch and its name dialog.
    NotEntered,         // the temporary snapshot could not be written
    SnapshotUnreadable, // nor read back
    DuplicatedName, InvalidName, NotStored, NotDeleted, FolderNotCreated,
    DeleteWithKeptCopy, // asks to delete an entry with its kept copy; %1 the entry's name, %2 the copy's path
    // The textures-and-shapes chooser.
    ChooserTitle, ChooserRemove, ChooserOpen, ChooserRoundedCorners, ChooserPictureFiles, ChooserAllFiles,
    // The store-under-a-name dialog.
    StoreTitle, StoreName, StoreCancel, StoreAdd,
    // The document commands.
    SaveFailed, ExportPrompt, ExportFailed,
    OpenFailed,   // %1: the file's name
    OwnFileName,  // the chosen file is one of the program's own files
    // The copy of a document's old content that a save in place keeps aside.
    KeptCopyInTheWay,  // an earlier save's copy is there, so nothing was written; %1 its path
    KeptCopyAfterWrite, // the write failed and could not be undone; %1 the copy's path
    KeptCopyFound,     // the opened document has such a copy; %1 the file's name, %2 the copy's path
    LinkNotFollowed,   // another account's link in a folder others may change: nothing was written;
                       // %1 the link's path, %2 its owner
    ColourPrompt,
    // Why a start ends at once, beside the copy that holds its application folder.
    CopyNoChannel,      // another copy holds the folder and listens for no later start
    CopyNoAnswer,       // another copy holds the folder and does not answer in time
    CopyForeignChannel, // the socket the holder names is not the user's alone; %1 its path
    LockUnsafe,      // the lock file's place holds what is not a plain file of the user's; %1 its path
    UnexpectedError, // an exception no handler caught ends the run
    // Design-time texts that show both languages at once.
    FlagTag, FlagsCaption,
    TagAddRow, TagDuplicateRow, TagDeleteRow, TagBrowser, TagRowList,
    TagBorderColour, TagRowColour, TagTileColour, TagBorderTexture, TagRowTexture, TagTileTexture,
    TagBackToControl, TagPrevious, TagNext, TagEdit, TagAdd, TagFolder, TagDelete,

    Count
};

// True when the current language (Globali::lingua: 1 English, any other
// value Italian) is English.
bool isEnglish();

// The text in the current language, or in the one given.
QString text(Text id);
QString text(Text id, bool english);

struct MenuText {
    const char *item;
    Text text;
};
// The switched menu items, in the order they are applied.
const std::array<MenuText, 17> &menuTexts();

// Both languages at once: the English text, between, the Italian text.
QString bothLanguages(Text id, QStringView between);

// A design-time help tag, which holds both languages at once: the English
// text, "/", a carriage return and the Italian text.
QString helpTag(Text id);

// The help line after switching to a language: that language's start help
// when the line is empty or shows the other language's start help, otherwise
// that language's general help.
QString helpLineAfterSwitch(const QString &current, bool english);

} // namespace Language
