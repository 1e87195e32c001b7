#pragma once

// The program's forms from the application title on: the title " " (shown until New gives the
// window its caption), the main window FMain with its hidden About box (FAbout), and the main
// window shown and activated, so that its first activation runs New. The start-up look
// (SetUpStartUpLook) comes before it.
void CreateForms();
// Destroys the main window, which releases the package; the About box goes with its owner.
void DestroyForms();
