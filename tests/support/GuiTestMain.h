#pragma once

// The main function of a test program that shows the program's windows: the program's own
// application object in the program's start-up look (style, font substitutes, translation),
// so that layout and pixel checks see what users see.

#include "platform/app/Application.h"
#include "platform/startup/StartUpLook.h"

#include <QTest>

// The program's application object, but an exception that reaches its event delivery fails
// the running test: the program wires each of its handlers through the exception guard, so
// an exception there has passed through Qt's own code, which Qt does not allow.
class GuardCheckingApplication : public TApplication
{
public:
    using TApplication::TApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            QTest::qFail("an exception passed through Qt's event delivery", __FILE__, __LINE__);
            ShowCurrentException();
            return false;
        }
    }
};

#define ZMR_GUI_TEST_MAIN(TestClass) \
    int main(int argc, char *argv[]) \
    { \
        GuardCheckingApplication application(argc, argv); \
        if (!SetUpStartUpLook()) \
            qWarning("Qt's Russian translation is not installed"); \
        TestClass test; \
        return QTest::qExec(&test, argc, argv); \
    }
