#pragma once

// `zmrpack build`: a new package from picture-patch files given as arguments, listed in a
// file of names (--patches-from) or named in a manifest, written to one package file.

#include "cli/CommandLine.h"

// Reads and checks the manifest or the list of names, if any, and every patch first (its header,
// its size, what the manifest states of it, the package's 4 GiB limit), then writes the package
// through the package writer, copying each patch's data straight from its file: memory stays a few
// MiB whatever the package's size. A patch that is no regular file (a pipe, a device) is refused
// without being read, as is an output that is the manifest or a patch under another name. The
// target is replaced only once the whole file has been written.
void RunBuild(const BuildRequest &request);
