#pragma once

// `zmrpack build --patches-from FILE`: the names of patch files, one a line, read from a file
// or from standard input, for more patches than one command line takes (as `tar -T` reads
// the names of its members).

#include "cli/PackageDescription.h"

#include <QString>

// The name that reads standard input.
inline const QString StandardInputName = QStringLiteral("-");

// Appends the names listed in `fileName` ("-": standard input) to `pictures`, in order, as
// they are read: each line is one name, byte for byte (blanks included), up to its line
// feed; the last line needs none, and an empty line is skipped. A name that is not valid
// UTF-8, that holds a NUL byte or a carriage return (a list with CR LF line ends), or that
// is longer than a file name may be, is wrong input (ExitWrongInput) that names the list and
// the line, as in "names.txt: line 3, "\xE9.wlt": the name cannot be represented: it is not
// valid UTF-8". A list that cannot be opened or read is a file failure (ExitFailed); a FIFO
// is read once its writer has opened it.
void ReadPatchNames(const QString &fileName, PictureList &pictures);
