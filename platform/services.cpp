/*
 * Gives the program its desktop through services(), which returns the object installed with
 * setServices() or else one QtServices made on the first call that finds none installed.
 * QtServices hands each request to one of Qt's standard dialogs, parented to the active window.
 * The save and export dialogs go through SaveDialog, which adds the chosen filter's extension to a
 * bare name. appFolder() chooses once per object between the executable's folder and the per-user
 * data folder, then returns its cached answer.
 */
#include "platform/services.h"

#include "platform/descriptor.h"
#include "platform/filetype.h"
#include "platform/pictureexport.h"
#include "platform/sharedfolder.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// Not owned, and read on every services() call, so a substitute must outlive its installation.
Services *g_replacement = nullptr;

QWidget *dialogParent()
{
    // When no window of the program is active this is null, and the dialog opens without a parent.
    return QApplication::activeWindow();
}

// The save dialog of every command that writes a file the user names. A
// typed name without an extension gets the chosen filter's extension, as
// desktop dialogs do; an extension the user typed is kept.
class SaveDialog : public QFileDialog {
public:
    struct Filter {
        QString label;     // "PNG (*.png)"
        QString extension; // added to a bare name, without the dot
    };

    SaveDialog(QWidget *parent, const QString &title, const QString &proposal, const QList<Filter> &filters)
        : QFileDialog(parent, title), m_filters(filters)
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        QStringList labels;
        for (const Filter &filter : filters)
            labels << filter.label;
        setNameFilters(labels);
        // This suffix only covers a dialog accepted before any filter change; accept() moves it to
        // the filter chosen last.
        if (!filters.isEmpty())
            setDefaultSuffix(filters.first().extension);
        // An absolute proposal is split, so the dialog starts in its folder with its name filled
        // in; a bare name is only filled in.
        if (QDir::isAbsolutePath(proposal)) {
            const QFileInfo proposed(proposal);
            setDirectory(proposed.absolutePath());
            selectFile(proposed.fileName());
        } else if (!proposal.isEmpty()) {
            selectFile(proposal);
        }
    }

    // Index of the filter the user chose.
    int chosenFilter() const
    {
        // A selected filter missing from the list gives -1, which falls back to the first filter.
        const qsizetype index = nameFilters().indexOf(selectedNameFilter());
        return index < 0 ? 0 : int(index);
    }

    // The file the user accepted, completed as above; empty when cancelled.
    QString chosenPath() const
    {
        if (result() != QDialog::Accepted || selectedFiles().isEmpty())
            return {};
        const QString path = selectedFiles().first();
        // The labels were set in m_filters' order, so the chosen filter's index also picks its
        // extension here.
        const QString extension = m_filters.isEmpty() ? QString() : m_filters.at(chosenFilter()).extension;
        // A native dialog may not apply the default suffix itself.
        if (extension.isEmpty() || QFileInfo(path).fileName().contains(QLatin1Char('.')))
            return path;
        return path + QLatin1Char('.') + extension;
    }

    // The suffix follows the filter chosen last, so that the overwrite
    // question is asked about the completed name.
    void accept() override
    {
        if (!m_filters.isEmpty())
            setDefaultSuffix(m_filters.at(chosenFilter()).extension);
        QFileDialog::accept();
    }

private:
    QList<Filter> m_filters;
};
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

std::optional<FolderItem> QtServices::openFile(const QString &typeName, const QString &folder)
{
    const QString path = QFileDialog::getOpenFileName(dialogParent(), QString(), folder, dialogFilter(typeName));
    if (path.isEmpty())
        return std::nullopt;
    return FolderItem::fromPath(path);
}

std::optional<FolderItem> QtServices::saveFile(const QString &typeName, const QString &proposal)
{
    const FileType *type = registeredFileType(typeName);
    // Takes the text between the first and second dot, so "*.abc" gives "abc"; an unregistered
    // type gives no extension, and the name is then never completed.
    const QString extension = type ? type->Extensions.section(QLatin1Char('.'), 1, 1) : QString();
    SaveDialog dialog(dialogParent(), QString(), proposal, {{dialogFilter(typeName), extension}});
    dialog.exec();
    const QString path = dialog.chosenPath();
    if (path.isEmpty())
        return std::nullopt;
    return FolderItem::fromPath(path);
}

std::optional<FolderItem> QtServices::openPicture(const QString &picturesLabel, const QString &allFilesLabel)
{
    const QStringList filters = pictureFilters(picturesLabel, allFilesLabel);
    const QString path = QFileDialog::getOpenFileName(dialogParent(), QString(), QString(),
                                                      filters.join(QStringLiteral(";;")));
    if (path.isEmpty())
        return std::nullopt;
    return FolderItem::fromPath(path);
}

QStringList QtServices::pictureFilters(const QString &picturesLabel, const QString &allFilesLabel)
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    // Several formats can give the same lower-case pattern, and each pattern is listed once.
    patterns.removeDuplicates();
    return {QStringLiteral("%1 (%2)").arg(picturesLabel, patterns.join(QLatin1Char(' '))),
            QStringLiteral("%1 (*)").arg(allFilesLabel)};
}

std::optional<FolderItem> QtServices::selectFolder(const QString &start)
{
    const QString path = QFileDialog::getExistingDirectory(dialogParent(), QString(), start);
    if (path.isEmpty())
        return std::nullopt;
    return FolderItem::fromPath(path);
}

void QtServices::messageBox(const QString &text)
{
    QString shown = text;
    // Turns each carriage return into a line break, so "a\rb" shows as two lines.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox::information(dialogParent(), QGuiApplication::applicationDisplayName(), shown);
}

bool QtServices::confirm(const QString &question)
{
    QString shown = question;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // No is the default button, so pressing Enter without a choice answers no.
    return QMessageBox::question(dialogParent(), QGuiApplication::applicationDisplayName(), shown,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void QtServices::beep()
{
    QApplication::beep();
}

bool QtServices::openUrl(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

std::optional<PictureTarget> QtServices::exportFile(const QString &title, const QString &proposal)
{
    const QList<PictureFormat> formats = exportFormats();
    QList<SaveDialog::Filter> filters;
    // first() needs every export format to list at least one extension.
    for (const PictureFormat &format : formats)
        filters << SaveDialog::Filter{format.label, format.extensions.first()};
    SaveDialog dialog(dialogParent(), title, proposal, filters);
    dialog.exec();
    const QString path = dialog.chosenPath();
    const std::optional<FolderItem> item = FolderItem::fromPath(path);
    // With no formats, this returns before formats.at() is reached, so the index is never used on
    // an empty list.
    if (!item || formats.isEmpty())
        return std::nullopt;
    // The filter's index matches the formats list, because the filters were built from it in
    // order.
    return PictureTarget{*item, exportFormatFor(path, formats.at(dialog.chosenFilter()).format)};
}

QSize QtServices::screenSize()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->size();
    // Without a primary screen, 1024 by 768 is used so callers still get a usable size.
    return QSize(1024, 768);
}

QString QtServices::appFolder()
{
    // The first call decides; later calls return that folder even if the executable's folder
    // changes state meanwhile.
    if (!m_appFolder.isEmpty())
        return m_appFolder;
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (keepsFilesBeside(executableFolder)) {
        m_appFolder = executableFolder;
    } else {
        m_appFolder = dataFolder();
    }
    return m_appFolder;
}

QString QtServices::dataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // When Qt knows no such location, the empty path is returned and nothing is made.
    if (folder.isEmpty())
        return folder;
    // Only the parents come from mkpath; the folder itself comes from mkdir below, so it is
    // created with 0700 from the start.
    QDir().mkpath(QFileInfo(folder).path());
    const QByteArray path = QFile::encodeName(folder);
    // The umask may take bits off a new folder as well: both are set below.
    ::mkdir(path.constData(), 0700);
    // Checks and changes go through one descriptor, so the owner test and fchmod apply to the same
    // folder. A folder at 0755 becomes 0700; one owned by another account is left as it is.
    const Descriptor handle(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (handle.valid() && ::fstat(handle.get(), &info) == 0 && info.st_uid == ::geteuid()
        && (info.st_mode & 07777) != 0700)
        ::fchmod(handle.get(), 0700);
    return folder;
}

bool QtServices::keepsFilesBeside(const QString &executableFolder)
{
    const QFileInfo folder(executableFolder);
    // An empty, missing or read-only executable folder sends the files to the data folder.
    if (executableFolder.isEmpty() || !folder.isDir() || !folder.isWritable())
        return false;
    // Another account that may write there could plant links at the names
    // the program writes.
    if (othersMayWrite(QFile::encodeName(executableFolder)))
        return false;
    // Writability alone cannot tell: root may write into /usr/bin. An
    // installation puts the desktop entry at this place relative to the
    // executable; a build or an unpacked copy has none there.
    const QString entry = QDir(executableFolder).filePath(QStringLiteral(ZELLARO_DATA_FROM_BIN "/applications/zellaro.desktop"));
    // ZELLARO_DATA_FROM_BIN gives the entry's place relative to the executable; a file there marks
    // an installation, so the data folder is used.
    return !QFileInfo::exists(entry);
}

} // namespace platform
