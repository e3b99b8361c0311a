#pragma once

#include "platform/folderitem.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <optional>

class QImage;
class QWidget;

namespace platform {

// Everything the program asks of the desktop that a test cannot drive: the
// standard dialogs, the beep, opening a URL, the screen and the application's
// folder. The program reaches them only through services(); tests install a
// scripted substitute with setServices().
class Services {
public:
    virtual ~Services() = default;

    virtual std::optional<QColor> chooseColor(const QString &prompt, const QColor &initial) = 0;
    // Open dialog filtered by a registered file-type name; none when cancelled.
    virtual std::optional<FolderItem> openFile(const QString &typeName) = 0;
    virtual std::optional<FolderItem> saveFile(const QString &typeName, const QString &defaultName) = 0;
    virtual std::optional<FolderItem> selectFolder() = 0;
    virtual void messageBox(const QString &text) = 0;
    virtual void beep() = 0;
    virtual bool openUrl(const QString &url) = 0;
    // The platform's picture-export dialog; false when cancelled or failed.
    virtual bool exportPicture(const QImage &picture) = 0;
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
    std::optional<FolderItem> openFile(const QString &typeName) override;
    std::optional<FolderItem> saveFile(const QString &typeName, const QString &defaultName) override;
    std::optional<FolderItem> selectFolder() override;
    void messageBox(const QString &text) override;
    void beep() override;
    bool openUrl(const QString &url) override;
    bool exportPicture(const QImage &picture) override;
    QSize screenSize() override;
    QString appFolder() override;

private:
    QString m_appFolder;
};

} // namespace platform
