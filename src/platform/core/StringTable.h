#pragma once

#include <QString>

// The program's string table, the resource ":/strings.tsv": the text of string `id`, or an
// empty text when the table has no such entry. The numbers are declared where their strings
// are used (package/PackageStrings.h, ui/WindowStrings.h).
QString LoadStr(int id);
