#pragma once

// Files that are not regular files, for tests of what readers and writers do when a name turns
// out to be a pipe, a socket or a device: made in the test's own folder, never found.

#include <QFile>
#include <QMetaType>
#include <QString>

#include <cstring>
#include <thread>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace FileNodes {

enum class Kind { Fifo, Socket, Device };

inline const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Fifo:
        return "FIFO";
    case Kind::Socket:
        return "socket";
    case Kind::Device:
        return "device node";
    }
    return "?";
}

inline bool isRoot()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

#ifdef Q_OS_UNIX
// Makes a node of the kind; an empty text when it was made, otherwise why it could not be. The
// device is a character device with /dev/null's numbers, which only root may make.
inline QString makeNode(Kind kind, const QString &fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    switch (kind) {
    case Kind::Fifo:
        return mkfifo(name.constData(), 0644) == 0 ? QString() : QStringLiteral("mkfifo failed");
    case Kind::Device:
        if (!isRoot())
            return QStringLiteral("making a device node needs root");
        return mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0
                   ? QString()
                   : QStringLiteral("mknod failed");
    case Kind::Socket:
        break;
    }
    // A bound Unix socket leaves its node in the folder.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return QStringLiteral("the temporary folder's path is too long for a socket");
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0
                       && bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address)
                              == 0;
    if (fd >= 0)
        close(fd);
    return bound ? QString() : QStringLiteral("cannot bind a Unix socket");
}

// A FIFO and a writer that feeds it the bytes and closes it. Opening a pipe waits for its
// other end, so the writer runs in a thread of its own, joined when the reader is done
// (`join()`) or at the latest when the feeder goes.
class FedFifo
{
public:
    FedFifo(const QString &fileName, QByteArray bytes) : FFailure(makeNode(Kind::Fifo, fileName))
    {
        if (!FFailure.isEmpty())
            return;
        FWriter = std::thread([fileName, bytes = std::move(bytes)] {
            QFile end(fileName);
            if (end.open(QIODevice::WriteOnly))
                end.write(bytes);
        });
    }
    ~FedFifo() { join(); }
    FedFifo(const FedFifo &) = delete;
    FedFifo &operator=(const FedFifo &) = delete;

    // Empty when the FIFO was made, otherwise why not.
    QString failure() const { return FFailure; }
    void join()
    {
        if (FWriter.joinable())
            FWriter.join();
    }

private:
    QString FFailure;
    std::thread FWriter;
};

// What is at the name itself, a symbolic link not followed.
inline struct stat statOf(const QString &fileName)
{
    struct stat info = {};
    lstat(QFile::encodeName(fileName).constData(), &info);
    return info;
}
#endif

} // namespace FileNodes

Q_DECLARE_METATYPE(FileNodes::Kind)
