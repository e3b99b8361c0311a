#pragma once

#include <QString>

// Qt's own texts (the labels and buttons of the standard dialogs, their
// questions and titles) follow the program's language. Italian comes from the
// translations Qt installs for itself; English is Qt's own untranslated text.
namespace platform {

// Switches Qt's texts to English or Italian. False when Italian is asked for
// and Qt's Italian translations cannot be loaded; Qt's texts then stay English.
bool setQtLanguage(bool english);

// The file Qt's Italian texts are read from.
QString qtItalianTranslations();

} // namespace platform
