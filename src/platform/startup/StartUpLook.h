#pragma once

// The look the program shows from its first window on: Qt's classic "Windows" style (3D
// bevels, group box captions set into their frames, the look the layouts were made for),
// look-alikes for the Windows fonts the layouts name, and Qt's own texts (standard buttons,
// file dialogs) in Russian. The program and every window test set it up through this one
// function, before they create a window, so that the tests see what users see.
// Returns false when Qt's Russian translation is not installed; the rest is set up anyway.
bool SetUpStartUpLook();
