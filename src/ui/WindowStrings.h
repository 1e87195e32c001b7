#pragma once

// The window's numbered strings in the program's string table, read with LoadStr.

enum WindowStringId : int {
    SProductName = 65321,
    SPicturePropsCaption = 65322,
    SPackagePropsCaption = 65323,
    SNewPackageName = 65324,
    SSaveChangesQuestion = 65325,
};
