#pragma once

// `zmrpack list`: the header and one line per picture of a package file.

#include "PackageReader.h"

#include <QString>

// The listing in the documented format (see `zmrpack list --help`).
QString formatListing(const PackageListing &listing);

// Reads and checks the package file, then prints its listing on standard output.
void runList(const QString &fileName);
