#pragma once

#include "platform/descriptor.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace platform {

// One running Zellaro per application folder: two copies would share its
// snapshot and preferences files. The copy that runs holds a lock on a file in
// that folder for its whole run, listens on a local socket in a folder it has
// just made under a name nobody can take in advance (in the user's runtime
// folder, else in the temporary folder, else in /tmp, wherever its path fits
// a socket address), and writes the socket's path into the lock file. A later
// start of the same user finds the lock held, reads that path, hands the
// running copy its documents through the socket and ends. Neither side talks
// to a process of another user, or through a path of another form, and
// document paths travel as the file system's bytes.
class RunningCopy : public QObject {
    Q_OBJECT
public:
    enum class Start {
        Running,    // this process holds the folder now
        HandedOver, // the running copy took the documents: this start ends
        // Another copy holds the folder, and the documents cannot reach it:
        NoChannel,      // it listens for no later start
        NoAnswer,       // it names a socket, but nothing answers there in time
        ForeignChannel, // the socket is not in a private folder of the user's, or another account holds it
        // The lock file's place holds something other than a plain file of the user's.
        LockUnsafe,
    };

    explicit RunningCopy(const QString &appFolder, QObject *parent = nullptr);
    // Gives the folder up: the socket, its folder and the lock file go.
    ~RunningCopy() override;

    // Takes the folder for this process or hands the paths to the copy that
    // holds it. Touches no file unless the result is Running.
    Start start(const QList<QByteArray> &documentPaths);

    // The socket path the copy holding the folder named, once start() has
    // read one.
    QString channel() const { return m_channel; }

    // The lock file's name in the application folder.
    static QString lockFileName();
    // The socket's name inside its folder: the same for every start of one
    // user in one application folder.
    static QString serverName(const QString &appFolder);

    // What the running copy makes of the bytes a later start has sent so
    // far: the document paths once they are all there, Partial while more
    // may follow, Refused for anything a start of this program does not send
    // (a count the message cannot hold, a path that is not absolute, bytes
    // past the list).
    struct Request {
        enum class State { Whole, Partial, Refused };
        State state = State::Partial;
        QList<QByteArray> paths;
    };
    static Request readRequest(const QByteArray &bytes);

signals:
    // A later start asked this copy to open these documents.
    void documentsRequested(const QList<QByteArray> &paths);

private:
    enum class Reach { Handed, NotYet, NoChannel, Foreign };
    Reach sendTo(int lock, const QList<QByteArray> &documentPaths);
    void listen();
    void accept();
    void receive(QLocalSocket *socket);

    QString m_folder;
    QByteArray m_lockPath;
    Descriptor m_lock;
    QLocalServer *m_server = nullptr;
    QByteArray m_socketFolder; // made by this copy, removed when it ends
    QString m_channel;
};

} // namespace platform
