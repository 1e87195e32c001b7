#pragma once

#include "support/FreshFolderTest.h"
#include "support/PackageBytes.h"
#include "support/ZmrpackProcess.h"

// The base of the tests that run zmrpack as a process: every test function starts in a new,
// empty folder of its own (FreshFolderTest), where zmrpack runs and the test's files are named.
class ZmrpackTest : public FreshFolderTest
{
    Q_OBJECT

protected:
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
};
