#include "platform/services.h"

#include "platform/filetype.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {
Services *g_replacement = nullptr;

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}
} // namespace

Services &services()
{
    if (g_replacement)
        return *g_replacement;
    static QtServices real;
    return real;
}

void setServices(Services *replacement)
{
    g_replacement = replacement;
}

std::optional<QColor> QtServices::chooseColor(const QString &prompt, const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, dialogParent(), prompt);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<FolderItem> QtServices::openFile(const QString &typeName)
{
    const QString path = QFileDialog::getOpenFileName(dialogParent(), QString(), QString(), dialogFilter(typeName));
    if (path.isEmpty())
        return std::nullopt;
    return FolderItem::fromPath(path);
}

std::optional<FolderItem> QtServices::saveFile(const QString &typeName, const QString &defaultName)
{
    const QString path = QFileDialog::getSaveFileName(dialogParent(), QString(), defaultName, dialogFilter(typeName));
    if (path.isEmpty())
        return std::nullopt;
    return FolderItem::fromPath(path);
}

std::optional<FolderItem> QtServices::selectFolder()
{
    const QString path = QFileDialog::getExistingDirectory(dialogParent());
    if (path.isEmpty())
        return std::nullopt;
    return FolderItem::fromPath(path);
}

void QtServices::messageBox(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox::information(dialogParent(), QCoreApplication::applicationName(), shown);
}

void QtServices::beep()
{
    QApplication::beep();
}

bool QtServices::openUrl(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

bool QtServices::exportPicture(const QImage &picture)
{
    QStringList filters;
    for (const QByteArray &format : QImageWriter::supportedImageFormats())
        filters << QStringLiteral("%1 (*.%2)").arg(QString::fromLatin1(format).toUpper(), QString::fromLatin1(format));
    QString selected = QStringLiteral("PNG (*.png)");
    const QString path = QFileDialog::getSaveFileName(dialogParent(), QString(), QStringLiteral("texture.png"),
                                                      filters.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty())
        return false;
    return picture.save(path);
}

QSize QtServices::screenSize()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->size();
    return QSize(1024, 768);
}

QString QtServices::appFolder()
{
    if (!m_appFolder.isEmpty())
        return m_appFolder;
    // The executable's folder when it can be written (a build or a portable
    // copy), otherwise the per-user data folder of an installed program.
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QFileInfo info(exeDir);
    if (!exeDir.isEmpty() && info.isDir() && info.isWritable()) {
        m_appFolder = exeDir;
    } else {
        m_appFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(m_appFolder);
    }
    return m_appFolder;
}

} // namespace platform
