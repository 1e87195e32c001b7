#pragma once

// `zmrpack build`: a new package from picture-patch files, written to one package file.

#include "CommandLine.h"

// Imports every patch first and writes only when all of them were read; the package writer
// replaces the target only once the whole file has been written.
void runBuild(const BuildRequest &request);
