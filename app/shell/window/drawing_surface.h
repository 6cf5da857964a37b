// The program's drawing: the back end chosen at start-up (the 绘制引擎
// setting, GDI+ falling back to Direct2D), the built-in palette with the
// configured skin over it, each search window's drawing resources on its
// record, and the frame hooks of the window procedure: one BeginDraw and one
// EndDraw on the window's own surface per paint. A lost device and a
// window's end release everything made on the surface. UI thread only.
#pragma once

// Starts the back end and installs the surface; false when no back end starts.
bool ZemDrawingStart();
// Releases every window's resources and the shared formats, then the back end.
void ZemDrawingStop();
// The built-in palette, then the skin the configuration names over it.
void ZemApplyStartPalette();
// Installs the draw-window source, the frame hooks and the window-end release
// for the table that is active (ZemDrawingStart does; tests call it for the
// recording table).
void ZemInstallDrawingSurface();
// Makes the current window's surface, brushes and formats when it has none
// and keeps it at the client size; false without one.
bool ZemEnsureDrawingSurface();
