#pragma once

#include <QString>

// Identifiers of the program's string resources.
enum StringId : int {
    SGraphPackErrorPrefix = 65317,
    SMethodNotImplemented = 65318,
    SIndexOutOfRange = 65319,
    SItemCountMismatch = 65320,
    SProductName = 65321,
    SPicturePropsCaption = 65322,
    SPackagePropsCaption = 65323,
    SNewPackageName = 65324,
    SSaveChangesQuestion = 65325,
};

// The text of string resource `id`, or an empty text when the table has no such entry.
QString LoadStr(int id);
