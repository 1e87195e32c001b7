#pragma once

// `zmrpack extract`: a package's pictures as patch files in a folder, and the manifest that
// builds the same package from them.

#include "cli/CommandLine.h"

// Checks the whole package as `list` does, and that a manifest can describe it exactly, then
// that none of the files to be written exists (unless `force`), all before anything is
// written. Then writes each picture's patch, copying its data straight from the package, and
// last the manifest, each file through a temporary file that replaces its target only once
// complete. A failure removes the patches and folders this run created: a manifest is there
// only when every patch it names is.
void RunExtract(const ExtractRequest &request);
