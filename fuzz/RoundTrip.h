#pragma once

// zmrpack's round trip, in process: a package taken apart by extract and built again by build
// --manifest from the manifest extract wrote; and what a failure of zmrpack's says.

#include "FuzzSupport.h"

#include "cli/BuildCommand.h"
#include "cli/ExtractCommand.h"
#include "cli/Failure.h"

#include <QDir>

#include <optional>

// The failure a zmrpack step raised, as zmrpack reports it: call in a catch block only.
inline Failure CurrentFailure()
{
    try {
        return Failure::current();
    } catch (const std::exception &error) {
        FuzzFail("an exception that zmrpack does not report", QString::fromUtf8(error.what()));
    }
}

// A failure must say what went wrong, and carry the expected status.
inline void CheckFailure(const char *step, const Failure &failure, ExitStatus status)
{
    FUZZ_CHECK(!failure.text().trimmed().isEmpty(),
               QStringLiteral("%1 failed without a message").arg(QLatin1String(step)));
    FUZZ_CHECK(failure.status() == status, QStringLiteral("%1 failed with status %2, expected %3: %4")
                                               .arg(QLatin1String(step))
                                               .arg(int(failure.status()))
                                               .arg(int(status))
                                               .arg(failure.text()));
}

// The folder that extract writes into, emptied.
inline QString EmptyExtractFolder()
{
    const QString folder = ScratchFolder() + QStringLiteral("/extracted");
    QDir(folder).removeRecursively();
    return folder;
}

// Extracts the package and builds it again from the manifest that extract wrote: the same
// bytes. False, with the failure, when extract refuses the package.
inline bool ExtractAndBuildAgain(const QString &package, QByteArrayView bytes,
                                 std::optional<Failure> &refusal)
{
    const QString folder = EmptyExtractFolder();
    try {
        RunExtract(ExtractRequest{package, folder, false});
    } catch (...) {
        refusal = CurrentFailure();
        return false;
    }
    const QString again = ScratchFolder() + QStringLiteral("/again.zmr");
    try {
        RunBuild(BuildRequest{again, folder + QStringLiteral("/manifest.json"), {}});
    } catch (...) {
        FuzzFail("build --manifest of what extract wrote", CurrentFailure().text());
    }
    FUZZ_CHECK(ReadWholeFile(again) == bytes,
               QStringLiteral("extract + build --manifest gave other bytes"));
    return true;
}
