#pragma once

// Reads what `zmrpack list` shows of a package file and checks the file against the package
// layout: header, entry table, author block, then the data blocks back to back up to the
// file's end. The data blocks themselves are never read.

#include "ZMR.h"

#include <QString>

#include <vector>

// A file that is not a well-formed package; the message says what is wrong and where.
class PackageLayoutError : public Exception
{
public:
    using Exception::Exception;
};

struct PackageListing
{
    TPackHeader Header;
    TAuthorBlock Author;
    std::vector<TPictureEntry> Entries;
};

PackageListing readPackageListing(const QString &fileName);
