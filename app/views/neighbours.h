// Entry points of subsystems the views call that are not built yet: the
// search box (statistics labels),
// the preview pane, shell integration and the plug-in host. The program links
// the defaults in app/interim/views_neighbours.cpp (nothing, or "none"); tests
// link recording fakes; each subsystem replaces its defaults when it lands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/model/search_window.h"

// ---- Search box ----
// Labels of the total-size statistics of the window's statistics capsules.
void ZemStatColumnLabels(std::vector<std::wstring>* labels);

// ---- Preview pane ----
void ZemPreviewRequest();

// ---- Shell integration ----
// The row whose in-place rename box is open, -1 when none.
int32_t ZemRenameRow();

// ---- Shell: the window searches file content (its content flag or a content capsule) ----
bool ZemIsContentSearch();
// Empties the window's set of rows marked as cut (row numbers have moved).
void ZemCutRowsClear();
