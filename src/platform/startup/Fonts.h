#pragma once

// The window layouts name Windows fonts ("MS Sans Serif", "Comic Sans MS", "Times New Roman",
// "Courier New"). Where the system lacks them, look-alikes of the same size stand in, rather
// than whatever face the system would pick (which for "Comic Sans MS" can be a script face).
void InstallFontSubstitutes();
