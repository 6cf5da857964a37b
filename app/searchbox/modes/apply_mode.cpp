// Applying custom and plug-in search modes by name.
#include "app/searchbox/box/box_routes.h"
#include "app/searchbox/modes/modes.h"

#include "app/config/apply_settings.h"
#include "app/config/config_model.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/box/frame_services.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/sentence/contains_chips.h"
#include "app/searchbox/searchbox.h"
#include "app/base/program_utils.h"

namespace {

// Two mode names are equal when they match after trimming outer blanks and folding case.
std::wstring Key(const std::wstring& name) { return ZemFoldLower(ZemTrimBlanks(name)); }

}  // namespace

bool ZemApplyTypedMode(const std::wstring& boxText) {
  const std::wstring t = ZemTrimBlanks(boxText);
  // Accepts the ASCII and the full-width at sign. At least one character must follow it, so a lone
  // "@" is left as ordinary text.
  if (t.size() < 2 || (t[0] != L'@' && t[0] != L'\uFF20')) return false;
  return ZemApplySearchMode(t.substr(1), true);
}

// Collects the modes that bear the name, then either puts them on one capsule and searches, or
// runs a lua-exec mode directly. False means no mode was applied, and the caller may treat the
// text as something else.
bool ZemApplySearchMode(const std::wstring& name, bool clearText) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  // 1.
  if (!w || name.empty()) return false;
  ZemCapsuleBlockSelClear();
  // 2.
  const std::wstring key = Key(name);
  if (key.empty()) return false;
  // 3.
  std::vector<std::wstring> ids;
  const ZemSearchMode* luaExec = nullptr;
  for (const ZemSearchMode& m : ZemSearchModes()) {
    // A private mode counts just in the window that owns it, so the same name can give different
    // results in two windows.
    if (m.privateFlag == 1 && m.owner != w->name) continue;
    if (Key(m.name) != key) continue;
    // A lua-exec mode can't be part of a capsule. The first match is kept as a fallback, used if
    // no other mode has the name.
    if (m.kind != L"lua-exec") ids.push_back(m.id);
    else if (!luaExec) luaExec = &m;
  }
  for (int32_t i = 0; i < zem::box_up::PluginModeCount(); ++i) {
    ZemPluginModeRef ref;
    if (!zem::box_up::PluginModeAt(i, &ref)) break;
    ZemSearchMode m;
    ZemBoxPluginFacts info;
    if (!zem::box_up::PluginModeGet(ref, &m) || m.templ.empty() || m.kind == L"lua-exec" || Key(m.name) != key) continue;
    if (!zem::box_up::PluginFacts(ref.plugin, &info)) continue;
    // Plug-in modes get a composed id: plug-in "plug" with mode 2 becomes "p:plug:2".
    ids.push_back(L"p:" + info.id + L":" + std::to_wstring(ref.mode));
  }
  auto& chain = ZemBoxChain(w);
  // 4.
  if (!ids.empty()) {
    ZemCapsule* tag = nullptr;
    // Applying a name again refreshes its capsule and doesn't add a second one.
    for (ZemCapsule& c : chain)
      if (c.dim == 0 && ZemEqualsIgnoreCase(c.key, name)) {
        tag = &c;
        break;
      }
    if (!tag) {
      ZemCapsule c;
      c.key = name;
      c.modeIds = ids;
      c.modeIndex = 0;
      ZemCapsulePush(c);
    } else {
      const bool valid = tag->modeIndex >= 0 && tag->modeIndex < static_cast<int32_t>(tag->modeIds.size());
      // Remembers the chosen mode by id, since its index may move. With b chosen in {a, b} and a
      // new list {c, a, b}, the index goes from 1 to 2; if b is gone it falls back to 0.
      const std::wstring previous = valid ? tag->modeIds[static_cast<size_t>(tag->modeIndex)] : std::wstring();
      tag->modeIds = ids;
      tag->modeIndex = 0;
      for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == previous) tag->modeIndex = static_cast<int32_t>(i);
    }
    w->chain.cursor = static_cast<int32_t>(chain.size());
    if (clearText) ZemSearchBoxClearText();
    w->Invalidate();
    const std::wstring text = ZemBoxOf(w).edit.text;
    ZemRunSearch(clearText ? std::wstring() : text, false);
    ZemBoxUndoPush();
    // During an in-place edit the user's own words are set aside in savedWords, so history takes
    // them from there and not from the box.
    ZemScheduleHistoryCommit(ZemChainToText(w->chain.editIndex >= 0 ? w->chain.savedWords : text));
    return true;
  }
  // 5.
  if (luaExec) {
    // Copied before the chain is cleared, so that the rest doesn't depend on a pointer into the
    // mode list.
    const ZemSearchMode mode = *luaExec;
    ZemCapsulesClear();
    std::wstring title;
    if (clearText) {
      ZemSearchBoxClearText();
      title = ZemTrimBlanks(mode.name);
    } else {
      title = ZemTrimBlanks(ZemBoxOf(w).edit.text);
      if (title.empty()) title = ZemTrimBlanks(mode.name);
    }
    ZemSubmitQuery(ZemWideToUtf8(mode.templ.c_str()), ZemModeKindEngineType(mode.kind), title);
    w->Invalidate();
    return true;
  }
  // 6.
  return false;
}

std::wstring ZemApplySearchModeToText(const std::wstring& name, const std::wstring& text) {
  if (text.empty()) {
    ZemApplySearchMode(name, false);
    return std::wstring();
  }
  // The text goes in first and the mode is applied without clearing the box, so the search it
  // starts includes the inserted text.
  ZemSearchBoxInsert(text);
  ZemApplySearchMode(name, false);
  return ZemSearchBoxInsertionRan(text);
}
