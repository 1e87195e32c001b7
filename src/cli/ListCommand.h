#pragma once

// `zmrpack list`: the header and one line per picture of a package file, or the package as a
// manifest in JSON.

#include "cli/CommandLine.h"

// Reads and checks the whole package file, then prints its listing on standard output in the
// documented format (see `zmrpack list --help`), as it is made: memory stays the same whatever
// the number of pictures. A file that breaks the layout prints nothing.
void RunList(const ListRequest &request);
