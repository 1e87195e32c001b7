#pragma once

#include "support/PackageBytes.h"
#include "support/ZmrpackProcess.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The base of the tests that run zmrpack as a process: every test function starts in a new,
// empty folder of its own, where zmrpack runs and the test's files are named.
class ZmrpackTest : public QObject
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
    virtual void tidyUp() {}

    QString path(const QString &name) const { return FDir->filePath(name); }
    QByteArray readFile(const QString &name) const { return PackageBytes::readFile(path(name)); }
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QVERIFY(PackageBytes::writeFile(path(name), bytes));
    }
    ZmrpackProcess::Run zmrpack(const QStringList &arguments,
                                const ZmrpackProcess::ChildSetup &setup = {}) const
    {
        return ZmrpackProcess::run(FDir->path(), arguments, setup);
    }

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
