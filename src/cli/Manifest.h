#pragma once

// The JSON manifest that describes a package: its author, version and activity and, in order,
// its pictures' patch files with their numbers and activities. `zmrpack build --manifest`
// reads it; `zmrpack extract` and `zmrpack list --json` write it (ManifestWriter.h). The
// schema is documented in zmrpack(1) and `zmrpack build --help`.

#include "cli/PackageDescription.h"
#include "cli/WrongInput.h"

#include <QString>

#include <cstddef>

// The manifest's keys.
namespace ManifestKey {
inline const QString Author = QStringLiteral("author");
inline const QString Version = QStringLiteral("version");
inline const QString Activity = QStringLiteral("activity");
inline const QString Pictures = QStringLiteral("pictures");
// Keys of a picture.
inline const QString Patch = QStringLiteral("patch");
inline const QString Number = QStringLiteral("number");
inline const QString PitData = QStringLiteral("pitData");
inline const QString Offset = QStringLiteral("offset");
inline const QString Size = QStringLiteral("size");
} // namespace ManifestKey

// A manifest that is no JSON, breaks the schema or holds a value out of range, or that says
// of a picture what its patch contradicts. The message names the manifest and the path of the
// key at fault in the document, as in "pictures[3].activity".
class BadManifest : public WrongInput
{
public:
    using WrongInput::WrongInput;
};

// Where a picture's key is in the manifest: "pictures[3].activity".
QString PictureKeyPath(std::size_t index, const QString &key);

// Reads and checks the whole manifest; nothing else is opened. Each patch's path comes back
// as it is to be opened: relative paths are taken from the manifest's folder. A manifest file
// that cannot be read raises the platform's file errors.
PackageDescription ReadManifest(const QString &fileName);
