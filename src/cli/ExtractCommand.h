#pragma once

// `zmrpack extract`: a package's pictures as patch files in a folder, and the manifest that
// builds the same package from them.

#include "cli/CommandLine.h"

// Checks the whole package as `list` does, and that a manifest can describe it exactly, then
// that none of the files to be written exists (unless `force`), all before anything is
// written. Then writes each picture's patch into the folder without a name, copying its data
// straight from the package, makes a batch of them durable at once and names them, and last
// names the manifest. A name is taken only while it is free; with `force`, a file or a link at
// the name is replaced as a name, never written through. A failure removes the patches and
// folders this run created: a manifest is there only when every patch it names is.
void RunExtract(const ExtractRequest &request);
