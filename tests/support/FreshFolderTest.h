#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The base of the test classes whose every test function starts in a new, empty folder of its
// own, removed after it. A test program that uses it lists this header among its sources, so
// that its slots are found (zmr_add_test adds it for ZmrpackTest).
class FreshFolderTest : public QObject
{
    Q_OBJECT

protected:
    // The folder each test function starts in; a test that needs another kind overrides it.
    virtual std::unique_ptr<QTemporaryDir> makeFolder() const
    {
        return std::make_unique<QTemporaryDir>();
    }
    // Runs after the folder is made, before each test function (QSKIP and QVERIFY work here).
    virtual void prepare() {}
    // Runs after each test function, before the folder goes.
    virtual void tidyUp() {}

    // A name in the folder.
    QString path(const QString &name) const { return FDir->filePath(name); }

    std::unique_ptr<QTemporaryDir> FDir;

private slots:
    void init()
    {
        FDir = makeFolder();
        QVERIFY(FDir->isValid());
        prepare();
    }
    void cleanup()
    {
        tidyUp();
        FDir.reset();
    }
};
