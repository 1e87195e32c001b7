// zmrpack: builds and lists picture packages from the command line.

#include "Zmrpack.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char *argv[])
{
#ifdef SIGPIPE
    // Writing to a closed pipe then fails with an error that zmrpack reports, instead of
    // ending the program silently.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QCoreApplication application(argc, argv);
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return runZmrpack(arguments);
}
