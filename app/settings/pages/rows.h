// Small builders the page files share: a row of translated texts, a switch
// whose explanation key is its label key with ".说明", a red-secondary row.
#pragma once
#include <string>

#include "app/settings/layout/layout.h"
#include "app/base/localisation.h"

// A row with a secondary button (secondaryId 0: none).
inline ZemSetRow* ZemPageRowWith(int32_t id, int32_t kind, const std::wstring& label, const std::wstring& explanation,
                                 const std::wstring& value, int32_t secondaryId, const std::wstring& secondaryText,
                                 bool secondaryDanger) {
  ZemSetRowInit init;
  init.id = id;
  init.kind = kind;
  init.label = label;
  init.explanation = explanation;
  init.value = value;
  init.secondaryId = secondaryId;
  init.secondaryText = secondaryText;
  init.secondaryDanger = secondaryDanger;
  return ZemSetAddRow(init);
}

inline ZemSetRow* ZemPageRow(int32_t id, int32_t kind, const std::wstring& label, const std::wstring& explanation,
                             const std::wstring& value = {}, bool on = false, bool disabled = false) {
  ZemSetRow* r = ZemPageRowWith(id, kind, label, explanation, value, 0, {}, false);
  if (r) r->on = on, r->disabled = disabled;
  return r;
}

// A switch labelled by the key, explained by the key + ".说明".
inline ZemSetRow* ZemPageSwitch(int32_t id, const std::wstring& key, bool on, bool disabled = false) {
  return ZemPageRow(id, kZemSetSwitch, ZemTr(key), ZemTr(key + L".说明"), {}, on, disabled);
}

// A drop-down button: label key, explanation key + ".说明", the value shown.
inline ZemSetRow* ZemPageDropdown(int32_t id, const std::wstring& key, const std::wstring& value) {
  return ZemPageRow(id, kZemSetButton, ZemTr(key), ZemTr(key + L".说明"), value);
}

// A button row with a red secondary button of the given id and text.
inline ZemSetRow* ZemPageRowWithDelete(int32_t id, int32_t kind, const std::wstring& label,
                                       const std::wstring& explanation, const std::wstring& value,
                                       int32_t secondaryId, const std::wstring& secondaryText) {
  return ZemPageRowWith(id, kind, label, explanation, value, secondaryId, secondaryText, true);
}
