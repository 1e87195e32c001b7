// The reference for the program's start-up: an empty QMainWindow of the given size, shown
// and painted once. Usage: startup_empty WIDTH HEIGHT

#include "FirstPaint.h"

#include <QMainWindow>

#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: startup_empty WIDTH HEIGHT\n");
        return 2;
    }
    QMainWindow window;
    window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    FirstPaint firstPaint(&window);
    window.show();
    return application.exec();
}
