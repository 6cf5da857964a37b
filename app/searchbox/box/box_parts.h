// What the box asks of the search box's other parts: the suggestion
// dropdown, the mode dialog, the box's mouse and the one-sentence capsule.
// The folders above it come through box_routes.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/config/config_model.h"
#include "app/searchbox/box/box_routes.h"
#include "app/core/model/capsule.h"
#include "app/ui/controls/menu_item.h"
#include "app/ui/render/render_ops.h"

struct HWND__;
typedef HWND__* HWND;

// ---- Suggestion dropdown ----
bool ZemSuggestKey(unsigned vk);
void ZemSuggestClose();
void ZemSuggestRefresh(const std::wstring& text);
// The capsule the dropdown serves (the edited one, or the one whose value list is open), -1 none.
int32_t ZemSuggestCapsuleIndex();

// ---- Search modes ----
bool ZemModeDlgIsOpen();

// ---- The box's own mouse state (app/searchbox/layout) ----
// Ends a pending window drag and the mouse selection.
void ZemBoxMouseReset();

// ---- One-sentence capsule ----
// 1 when the sentence changed.
int32_t ZemOneSentenceRebuild(int32_t index, bool withNotice);
void ZemOneSentenceReset();
