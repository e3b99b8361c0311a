#include "platform/qtlanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace platform {

namespace {
// Owned by the application, loaded on the first switch to Italian.
QPointer<QTranslator> g_italian;
bool g_installed = false;
} // namespace

QString qtItalianTranslations()
{
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_it.qm"));
}

bool setQtLanguage(bool english)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return false;
    if (english) {
        if (g_italian && g_installed)
            QCoreApplication::removeTranslator(g_italian);
        g_installed = false;
        return true;
    }
    if (!g_italian) {
        auto *translator = new QTranslator(application);
        if (!translator->load(qtItalianTranslations())) {
            delete translator;
            return false;
        }
        g_italian = translator;
        g_installed = false;
    }
    // Installed once: each installation would add another copy to the list.
    if (!g_installed)
        g_installed = QCoreApplication::installTranslator(g_italian);
    return g_installed;
}

} // namespace platform
