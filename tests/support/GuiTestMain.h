#pragma once

// The main function of a test program that shows the program's windows: the program's own
// application object in the program's start-up look (style, font substitutes, translation),
// so that layout and pixel checks see what users see.

#include "platform/app/Application.h"
#include "platform/startup/StartUpLook.h"

#include <QTest>

#define ZMR_GUI_TEST_MAIN(TestClass) \
    int main(int argc, char *argv[]) \
    { \
        TApplication application(argc, argv); \
        if (!SetUpStartUpLook()) \
            qWarning("Qt's Russian translation is not installed"); \
        TestClass test; \
        return QTest::qExec(&test, argc, argv); \
    }
