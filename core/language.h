#pragma once

#include <QChar>
#include <QString>
#include <array>

// The English and Italian texts of the menu bar, the main control window and
// the catalogue window, and the help-line rule. Each window applies its own
// texts from these tables; the switch that has them do so is on the window
// side (shell/languageswitch.h).
namespace Language {

// The command-key sign that key-hint captions carry as one character.
inline constexpr char16_t kCommandKeySign = 0xF8FF;

// A caption ending in a key hint: the base text, two blanks, the command-key
// sign U+F8FF and the key.
QString keyHint(const QString &base, QChar key);

struct MenuText {
    const char *item;
    QString english;
    QString italian;
};
// The switched menu items, in the order they are applied.
const std::array<MenuText, 17> &menuTexts();

// One language's texts for the main control window.
struct StartTexts {
    QString title;
    QString but_cat;
    QString but_add;
    QString but_dup;
    QString but_del;
    std::array<QString, 6> st_h;
    QString startHelp;
    QString generalHelp;
};
StartTexts startTexts(bool english);

// One language's texts for the catalogue window, always applied together.
struct CatalogueTexts {
    QString title;
    QString but_con;
    QString but_app;
    QString but_rem;
    QString but_sav;
    QString but_fol;
};
CatalogueTexts catalogueTexts(bool english);

// The messages of the catalogue, its mode switch and its name dialog.
enum class CatalogueMessage {
    NotEntered,         // the temporary snapshot could not be written
    SnapshotUnreadable, // nor read back
    DuplicatedName,
    InvalidName,
    NotStored,
    NotDeleted,
    FolderNotCreated,
};
QString catalogueMessage(CatalogueMessage message, bool english);

// A design-time help tag, which holds both languages at once: the English
// text, "/", a carriage return and the Italian text.
QString bilingual(const char *english, const char *italian);

// The help line after switching to a language: that language's start help
// when the line is empty or shows the other language's start help, otherwise
// that language's general help.
QString helpLineAfterSwitch(const QString &current, bool english);

} // namespace Language
