#pragma once

// The JSON manifest that describes a package: its author, version and activity and, in order,
// its pictures' patch files with their numbers and activities. `zmrpack build --manifest`
// reads it; `zmrpack extract` and `zmrpack list --json` write it (ManifestWriter.h). The
// schema is documented in zmrpack(1) and `zmrpack build --help`.

#include "cli/Failure.h"
#include "cli/PackageDescription.h"

#include <QString>

#include <cstddef>
#include <optional>

class QIODevice;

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

// Where a picture's key is in the manifest: "pictures[3].activity".
QString PictureKeyPath(std::size_t index, const QString &key);

// Parses and checks the text of the manifest `fileName`, which is not read, as Qt's JSON
// document; each patch's path comes back as it is to be opened: relative paths are taken from
// the manifest's folder. A
// manifest that is no JSON, breaks the schema or holds a value out of range or that does not
// fit raises a Failure of wrong input (ExitWrongInput) that names the manifest and the path of
// the key at fault, as in "m.json: pictures[3].activity: ...".
PackageDescription ParseManifest(const QByteArray &json, const QString &fileName);

// Reads the manifest and parses it as ParseManifest does, with the same result and the same
// refusals, word for word; nothing else is opened. A manifest of plain JSON (as extract and
// list --json write) is read as it comes, a chunk at a time, into the description alone, in a
// few MiB for 65,535 pictures; anything else is read whole and given to ParseManifest. A
// manifest file that cannot be read is a file failure (ExitFailed); one longer than a manifest
// may be, wrong input.
PackageDescription ReadManifest(const QString &fileName);

// ReadManifest's reader of plain JSON alone, reading `chunk` bytes of `device` at a time: the
// description, or nothing where it leaves the manifest to ParseManifest (every refusal among
// them). The fuzz target holds what it gives to ParseManifest's reading of the same text.
std::optional<PackageDescription> StreamManifest(QIODevice &device, const QString &fileName,
                                                 qint64 chunk = 64 * 1024);

// A manifest's statement of picture `index` that its patch or the package contradicts.
[[noreturn]] void FailListedPicture(const PackageDescription &package, std::size_t index,
                                    const QString &key, const QString &fault);
