// zmrpack: builds and lists picture packages from the command line.

#include "Zmrpack.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    return runZmrpack(QCoreApplication::arguments());
}
