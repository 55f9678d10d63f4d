#pragma once
// The entry overlay (a window of its own) that the window under test opens.

class wAnimatedDialog;

// The one overlay among the top-level windows, or null; more than one ends
// the test.
wAnimatedDialog* overlayOf();
