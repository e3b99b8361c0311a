#pragma once

#include "platform/folderitem.h"

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <optional>

class QWidget;

namespace platform {

// Where the user chose to export a picture, and the format to write it in.
struct PictureTarget {
    FolderItem item;
    QByteArray format;
};

// Everything the program asks of the desktop that a test cannot drive: the
// standard dialogs, the beep, opening a URL, the screen and the application's
// folder. The program reaches them only through services(); tests install a
// scripted substitute with setServices().
class Services {
public:
    virtual ~Services() = default;

    virtual std::optional<QColor> chooseColor(const QString &prompt, const QColor &initial) = 0;
    // Open dialog filtered by a registered file-type name, starting in the
    // folder (empty: the dialog's own choice); none when cancelled.
    virtual std::optional<FolderItem> openFile(const QString &typeName, const QString &folder) = 0;
    // The save dialogs propose a file: a bare name, or a path whose folder
    // they start in.
    virtual std::optional<FolderItem> saveFile(const QString &typeName, const QString &proposal) = 0;
    // Open dialog for a picture: the picture formats the program reads under
    // the first label, then every file under the second.
    virtual std::optional<FolderItem> openPicture(const QString &picturesLabel, const QString &allFilesLabel) = 0;
    // Folder dialog starting in the given folder.
    virtual std::optional<FolderItem> selectFolder(const QString &start) = 0;
    virtual void messageBox(const QString &text) = 0;
    // A question the user answers yes or no; no when the dialog is closed.
    virtual bool confirm(const QString &question) = 0;
    virtual void beep() = 0;
    virtual bool openUrl(const QString &url) = 0;
    // The picture-export dialog, titled as given; none when cancelled. The
    // proposed name's extension follows the format the user chooses.
    virtual std::optional<PictureTarget> exportFile(const QString &title, const QString &proposal) = 0;
    virtual QSize screenSize() = 0;
    virtual QString appFolder() = 0;
};

Services &services();
// Installs a substitute (not owned); nullptr restores the real desktop.
void setServices(Services *replacement);

// The real desktop, over Qt's dialogs.
class QtServices : public Services {
public:
    std::optional<QColor> chooseColor(const QString &prompt, const QColor &initial) override;
    std::optional<FolderItem> openFile(const QString &typeName, const QString &folder) override;
    std::optional<FolderItem> saveFile(const QString &typeName, const QString &proposal) override;
    std::optional<FolderItem> openPicture(const QString &picturesLabel, const QString &allFilesLabel) override;
    std::optional<FolderItem> selectFolder(const QString &start) override;
    void messageBox(const QString &text) override;
    bool confirm(const QString &question) override;
    void beep() override;
    bool openUrl(const QString &url) override;
    std::optional<PictureTarget> exportFile(const QString &title, const QString &proposal) override;
    QSize screenSize() override;
    QString appFolder() override;

    // Whether the program keeps its files beside its executable: a build or
    // an unpacked copy in a folder it may write and no other account may
    // (othersMayWrite). An installed program (its folder lies in an
    // installation, beside the installed desktop entry) or one in a folder it
    // cannot write or shares uses the per-user data folder instead.
    static bool keepsFilesBeside(const QString &executableFolder);

    // The per-user data folder, made if missing. It holds the texture being
    // edited, so it is readable by the user alone: made 0700, and brought to
    // 0700 when it is already there and the user's own.
    static QString dataFolder();

    // The picture Open's filters: every picture format Qt reads here, by its
    // extensions, then all files.
    static QStringList pictureFilters(const QString &picturesLabel, const QString &allFilesLabel);

private:
    QString m_appFolder;
};

} // namespace platform
