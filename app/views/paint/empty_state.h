// The empty list: a glow and a folder-and-magnifier picture, a title, a
// subtitle and a hint chosen from the engine's state, the box text, the
// search mode and the category, and the scan's progress line. Current
// window, UI thread.
#pragma once
#include <string>
#include <vector>

#include "app/ui/render/render_ops.h"
#include "app/core/model/list_state.h"

void ZemListEmptyState();
// "{d}" with d below the argument count becomes the highlighted argument d.
std::vector<ZemTextRun> ZemSplitTemplateRuns(const std::wstring& text, const std::wstring* arguments, int count);
// Runs side by side, centred in the rectangle (highlighted in accent).
void ZemDrawRunsCentered(const std::vector<ZemTextRun>& runs, const ZemRect& rect, ZemTextFormat* format);
