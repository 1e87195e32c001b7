#pragma once

class QStyle;

// A new style of the application's kind, for a widget that adapts the application's look (a
// proxy style of its own). It loads the toolbar's and menu bar's extension arrows on their first
// use, as the application's style does (see DeferredIconsStyle). The caller owns it.
QStyle *CreateStyleLikeApplication();
