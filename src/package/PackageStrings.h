#pragma once

// The package's numbered strings in the program's string table, read with LoadStr.

enum PackageStringId : int {
    SGraphPackErrorPrefix = 65317,
    SMethodNotImplemented = 65318,
    SIndexOutOfRange = 65319,
    SItemCountMismatch = 65320,
};
