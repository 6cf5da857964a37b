// Debug switches, read from the environment once:
//   ZEM_DEBUG_LOG=<file>   appends one timestamped line per activity marker,
//                          handled bridge message, recorded box, question box
//                          ("ask <title> | <text>") and finished
//                          frame (end-to-end tests and the start benchmark read it).
//   ZEM_DEBUG_FAULT=<marker>  raises an access violation when that marker is
//                          set; "thread:<marker>" raises it on a new thread.
//   ZEM_DEBUG_SNAPSHOT=<file.png>  saves the main window's pixels once the
//                          index is ready and the first search has finished.
//   ZEM_DEBUG_DROP=<group>|<path>|...  drops the files once on the header of
//                          that plug-in sidebar group through the main window's
//                          own drop target, after a search once the index is in
//                          (app/pluginhost/debug_drop_shell.cpp).
//   ZEM_DEBUG_NO_DRAWING=1 makes the drawing back end fail to start.
//   ZEM_DEBUG_NO_GUIDE=1   keeps the first-run guide from starting by itself
//                          (end-to-end tests that type into the window).
//   ZEM_DEBUG_BUILD_TIME=<text>  the build time the About page shows
//                          (goldens that must not change with every build).
//   ZEM_DEBUG_WEB_SERVICE=<port>  the update check and the feedback upload go
//                          to 127.0.0.1:<port> in plain HTTP (end-to-end tests).
//   ZEM_GDI_MEMO=0         turns the GDI+ back end's draw memo off; "cold" empties
//                          it at every frame (read by the back end itself:
//                          app/ui/render/gdiplus/gdiplus_ops.h).
//   ZEM_NOELEVATE          (not a debug switch) skips the elevated relaunch.
#pragma once
#include <string>

// "1", any non-empty value: on.
bool ZemDebugSwitch(const char* name);
std::string ZemDebugValue(const char* name);
bool ZemDebugLogEnabled();
// One line "<ms since start> <text>" (printf-style, UTF-8).
void ZemDebugLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
