#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace platform {

// One running Zellaro per application folder: two copies would share its
// snapshot and preferences files. The first start listens on a local socket
// named after the folder and the user; a later start hands the running copy
// the documents it was given and ends.
class RunningCopy : public QObject {
    Q_OBJECT
public:
    explicit RunningCopy(const QString &appFolder, QObject *parent = nullptr);
    ~RunningCopy() override;

    // Hands the paths to the copy running for this folder and returns true;
    // when none runs, this process becomes it and false is returned.
    bool handOver(const QStringList &documentPaths);

    // The socket's name: the same for every start of one user in one folder.
    static QString serverName(const QString &appFolder);

signals:
    // A later start asked this copy to open these documents.
    void documentsRequested(const QStringList &paths);

private:
    bool sendTo(const QStringList &documentPaths) const;
    void accept();
    void receive(QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace platform
