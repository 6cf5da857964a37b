// The dimension registry: look-ups over ZEM_DIMS and the plug-in
// dimensions, field states, the three per-dimension switches, and the
// rebuild of the plug-in dimensions with the revalidation of every window.
//
// A plug-in dimension keeps its id for the whole run: the id map below
// outlives the rebuilds, so a plug-in disabled and enabled again gets its
// old ids back.
#include <map>
#include <utility>

#include "app/config/apply_settings.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/box/box_routes.h"
#include "app/searchbox/model/plugin_dims.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/sentence/snapshot.h"
#include "app/core/bridge/bridge.h"
#include "app/searchbox/compile/submission.h"
#include "app/base/localisation.h"
#include "zemlok.h"

namespace {

// Answers questions about a dimension by its id, looking first in the built-in table and then in
// the list of plug-in dimensions kept here. The rebuild collects the hosted tags of the usable
// plug-ins, gives each a lasting id, links siblings, swaps the new list in and then has the open
// windows drop capsules whose dimension is gone. Settings and history are reached through one text
// key per dimension, so both follow the same name. While a sentence snapshot is in use, field
// states and titles come from it and plug-in dimensions are reported as absent.
std::vector<ZemPluginDim>& Dims() {
  static auto* dims = new std::vector<ZemPluginDim>;
  return *dims;
}

// (plug-in id, folded tag id) -> dimension id, for the whole run.
std::map<std::pair<std::wstring, std::wstring>, int32_t>& IdMap() {
  static auto* ids = new std::map<std::pair<std::wstring, std::wstring>, int32_t>;
  return *ids;
}
int32_t g_nextId = kZemFirstPluginDim;

// Answers true when it cannot tell: no field needed, a field the snapshot does not list, or no
// engine. Only a definite no from the snapshot or the engine disables a field.
bool EngineHasField(const std::string& field) {
  if (field.empty()) return true;
  if (const ZemSentenceSnapshot* s = ZemSentenceSnapshotInUse()) {
    auto it = s->fields.find(field);
    return it == s->fields.end() || it->second;
  }
  zem_engine* engine = ZemEngine();
  if (!engine) return true;
  return zem_db_IsFieldEnabled(engine, field.c_str()) != 0;
}

}  // namespace

const std::vector<ZemPluginDim>& ZemPluginDims() { return Dims(); }

// The pointer goes into the live list, so it must not be kept across a rebuild, which replaces
// that list.
const ZemPluginDim* ZemPluginDimById(int32_t id) {
  // A split on another thread never reads the plug-in dimensions.
  if (id < kZemFirstPluginDim || ZemSentenceSnapshotInUse()) return nullptr;
  for (const ZemPluginDim& d : Dims())
    if (d.id == id) return &d;
  return nullptr;
}

// The map and the counter go back together: with the map kept, a restarted counter would hand out
// ids that old tags still hold.
void ZemPluginDimsResetForTests() {
  Dims().clear();
  IdMap().clear();
  g_nextId = kZemFirstPluginDim;
}

bool ZemDimExists(int32_t id) { return ZemDimDefById(id) || ZemPluginDimById(id); }

// Returns false for an unknown id or a null out, and writes out only once the whole description is
// built, so a failed call leaves it as it was.
bool ZemDimInfoGet(int32_t id, ZemDimInfo* out, bool withPresets) {
  if (!out) return false;
  if (const ZemDimDef* d = ZemDimDefById(id)) {
    ZemDimInfo info;
    info.id = d->id;
    for (const wchar_t* const* a = d->aliases; a && *a; ++a) info.aliases.emplace_back(*a);
    info.title = ZemTr(d->titleKey);
    if (info.title == d->titleKey && !info.aliases.empty()) info.title = info.aliases[0];
    info.field = d->field ? d->field : "";
    info.column = d->column ? d->column : "";
    info.editor = d->editor;
    info.typed = d->typed;
    info.defaultValue = d->defaultValue ? d->defaultValue : L"";
    info.history = d->history;
    info.cache = d->cache;
    info.valueSource = d->valueSource;
    for (const int32_t* s = d->siblings; s && *s >= 0; ++s) info.siblings.push_back(*s);
    info.blanks = d->blanks;
    if (withPresets && d->presets) {
      // A row ends the table only when both its value and its label key are null; a row with just
      // one of them is still copied.
      for (const ZemDimPreset* p = d->presets; p->value || p->labelKey; ++p) {
        ZemValueRow row;
        row.kind = p->kind;
        row.value = p->value ? p->value : L"";
        if (p->labelKey) row.label = ZemTr(p->labelKey);
        if (p->hintKey) row.hint = ZemTr(p->hintKey);
        row.arg = p->arg;
        info.presets.push_back(std::move(row));
      }
    }
    *out = std::move(info);
    return true;
  }
  const ZemPluginDim* p = ZemPluginDimById(id);
  if (!p) return false;
  ZemDimInfo info;
  info.id = p->id;
  info.aliases = p->tag.aliases;
  info.title = p->tag.label;
  info.field = p->tag.dependsField;
  info.editor = 0;
  info.typed = p->tag.inputBox;
  info.defaultValue = p->tag.defaultValue;
  info.history = p->tag.history;
  info.cache = p->tag.cache;
  info.siblings = p->siblings;
  info.blanks = true;
  info.pluginId = p->pluginId;
  info.tagId = p->tagId;
  info.tagRequest = p->tagRequest;
  if (withPresets) {
    // The declared rows; the plug-in's own answer belongs to the value list.
    for (const ZemHostedTagRow& r : p->tag.rows) {
      ZemValueRow row;
      row.kind = r.separator ? 0 : 1;
      row.value = r.value;
      row.label = r.separator ? r.display : (r.display.empty() ? r.value : r.display);
      row.hint = r.hint;
      info.presets.push_back(std::move(row));
    }
  }
  *out = std::move(info);
  return true;
}

bool ZemDimByAlias(const std::wstring& name, int32_t* id) {
  if (name.empty()) return false;
  for (const ZemDimDef& d : ZEM_DIMS) {
    for (const wchar_t* const* a = d.aliases; *a; ++a) {
      if (ZemEqualsIgnoreCase(*a, name)) {
        if (id) *id = d.id;
        return true;
      }
    }
  }
  if (ZemSentenceSnapshotInUse()) return false;
  for (const ZemPluginDim& d : Dims()) {
    for (const std::wstring& a : d.tag.aliases) {
      if (ZemFoldLower(a) == name) {
        if (id) *id = d.id;
        return true;
      }
    }
  }
  return false;
}

bool ZemDimInfo::FieldEnabled() const { return EngineHasField(field); }

bool ZemDimFieldEnabled(int32_t id) {
  if (const ZemDimDef* d = ZemDimDefById(id)) return EngineHasField(d->field ? d->field : "");
  if (const ZemPluginDim* p = ZemPluginDimById(id)) return EngineHasField(p->tag.dependsField);
  return false;
}

// A value that groups by a time column needs that column's dimension enabled as well as the field
// the grouping itself requires; 0 means no time column is involved.
bool ZemGroupValueFieldsEnabled(const std::wstring& value) {
  int32_t timeDim = ZemGroupDimTimeColumnDim(value);
  if (timeDim != 0 && !ZemDimFieldEnabled(timeDim)) return false;
  return EngineHasField(ZemGroupDimRequiredField(value));
}

std::wstring ZemDimPlainExampleKey(int32_t id) {
  const ZemDimDef* d = ZemDimDefById(id);
  if (!d || !d->plainKey) return {};
  std::wstring text = ZemTr(d->plainKey);
  if (text.empty() || text == d->plainKey || text.find(L' ') == std::wstring::npos) return {};
  return text;
}

std::wstring ZemDimTitle(int32_t id) {
  if (const ZemSentenceSnapshot* s = ZemSentenceSnapshotInUse()) {
    auto it = s->titles.find(id);
    return it == s->titles.end() ? std::wstring() : it->second;
  }
  ZemDimInfo info;
  return ZemDimInfoGet(id, &info, false) ? info.title : std::wstring();
}

std::wstring ZemDimName(int32_t id) {
  if (const ZemDimDef* d = ZemDimDefById(id)) return d->aliases[0];
  if (const ZemPluginDim* p = ZemPluginDimById(id)) return p->tag.aliases.empty() ? p->tag.label : p->tag.aliases[0];
  return {};
}

bool ZemDimTakesBlanks(int32_t id) {
  const ZemDimDef* d = ZemDimDefById(id);
  return d ? d->blanks : true;
}

// Declared choices, siblings or a value source are enough. Without them a dimension still
// qualifies if its history switch is on and its history holds an entry. This reads switch 0, whose
// default does not come back here, so the call from the default of switch 2 cannot loop.
bool ZemDimHasPresets(int32_t id) {
  bool has = false;
  if (const ZemDimDef* d = ZemDimDefById(id)) {
    has = d->presets || d->valueSource != 0 || d->siblings;
  } else if (const ZemPluginDim* p = ZemPluginDimById(id)) {
    has = !p->tag.rows.empty() || !p->siblings.empty() || p->tagRequest;
  } else {
    return false;
  }
  if (has) return true;
  if (!ZemDimSettingGet(id, 0)) return false;
  std::wstring key = ZemDimHistoryKey(id);
  auto& map = ZemCapsuleHistory();
  auto it = map.find(key);
  return it != map.end() && !it->second.empty();
}

bool ZemDimHasMatchModes(int32_t id) {
  return id == kZemDimName || id == kZemDimContent || id == kZemDimPath;
}

bool ZemDimHasMatchTargets(int32_t id) { return id == kZemDimName || id == kZemDimPath; }

// Settings and history are both stored under this key, so a changed first alias or plug-in tag id
// loses touch with what was saved. Plug-in x with tag t gives p:x:t.
std::wstring ZemDimHistoryKey(int32_t id) {
  if (const ZemDimDef* d = ZemDimDefById(id)) return d->aliases[0];
  if (const ZemPluginDim* p = ZemPluginDimById(id)) return L"p:" + p->pluginId + L":" + p->tagId;
  return {};
}

// The struct keyword is needed because this function hides the type of the same name. Null means
// an unknown dimension, or no row yet when create is false.
struct ZemDimSettingsRow* ZemDimSettingsRow(int32_t id, bool create) {
  std::wstring key = ZemDimHistoryKey(id);
  if (key.empty()) return nullptr;
  auto& map = ZemDimSettings();
  auto it = map.find(key);
  if (it != map.end()) return &it->second;
  if (!create) return nullptr;
  return &map[key];
}

int32_t ZemDimSettingStored(const struct ZemDimSettingsRow& row, int32_t which) {
  switch (which) {
    case 0: return row.allowHistory;
    case 1: return row.allowCache;
    case 2: return row.expandDefault;
    default: return -1;
  }
}

// A value other than 0 or 1 is stored as -1, not set, which lets the default speak again: storing
// 5 clears the switch.
void ZemDimSettingStore(struct ZemDimSettingsRow* row, int32_t which, int32_t value) {
  if (!row) return;
  if (value != 0 && value != 1) value = -1;
  switch (which) {
    case 0: row->allowHistory = value; break;
    case 1: row->allowCache = value; break;
    case 2: row->expandDefault = value; break;
    default: break;
  }
}

bool ZemDimSettingDefault(int32_t id, int32_t which) {
  const ZemDimDef* d = ZemDimDefById(id);
  const ZemPluginDim* p = d ? nullptr : ZemPluginDimById(id);
  if (!d && !p) return false;
  switch (which) {
    case 0: return d ? d->history : p->tag.history;
    case 1: return d ? d->cache : p->tag.cache;
    case 2: return ZemDimHasPresets(id);
    default: return false;
  }
}

// The default is also a ceiling: a stored 1 cannot turn on what the dimension does not offer,
// while a stored 0 turns off what it does. With default true, a stored -1 gives true and 0 gives
// false.
bool ZemDimSettingGet(int32_t id, int32_t which) {
  if (!ZemDimSettingDefault(id, which)) return false;
  if (const struct ZemDimSettingsRow* row = ZemDimSettingsRow(id, false)) {
    int32_t v = ZemDimSettingStored(*row, which);
    if (v == 0 || v == 1) return v == 1;
  }
  return true;
}

bool ZemDimCacheAllowed(int32_t id) { return ZemDimSettingGet(id, 1); }

// Builds the new list aside and swaps it in whole. The Publish object is declared first and so
// destroyed last, which puts the snapshot after the swap and the window checks.
void ZemPluginDimsRebuild() {
  struct Publish {
    ~Publish() { ZemSentenceSnapshotPublish(); }
  } publish;
  std::vector<ZemPluginDim> fresh;
  for (int32_t i = 0; i < zem::box_up::PluginCount(); ++i) {
    ZemBoxPluginFacts info;
    if (!zem::box_up::PluginFacts(i, &info) || !info.enabled || !info.validManifest) continue;
    if ((info.hasLibrary && !info.loaded) || !info.hostedSearch) continue;
    std::vector<ZemHostedTag> tags;
    if (!zem::box_up::PluginHostedTags(i, &tags)) continue;
    bool request = zem::box_up::PluginExportsTagRequest(i);
    size_t taken = 0;
    for (ZemHostedTag& tag : tags) {
      // Counts before the checks below, so skipped tags use up places too: of 20 tags the last 4
      // are never looked at.
      if (++taken > 16) break;
      std::wstring tagId = tag.id.empty() ? tag.label : tag.id;
      if (tagId.empty()) continue;  // a tag without id or label names nothing
      auto key = std::make_pair(info.id, ZemFoldLower(tagId));
      auto found = IdMap().find(key);
      int32_t id;
      if (found != IdMap().end()) {
        id = found->second;
      } else {
        id = g_nextId++;
        IdMap()[key] = id;
      }
      bool dup = false;
      for (const ZemPluginDim& d : fresh) dup = dup || d.id == id;
      if (dup) continue;  // a second tag of the same id ignoring case
      ZemPluginDim d;
      d.id = id;
      d.pluginId = info.id;
      d.tagId = tagId;
      d.tag = std::move(tag);
      d.tag.id = tagId;
      d.tag.owner = info.id;
      if (d.tag.aliases.size() > 16) d.tag.aliases.resize(16);
      d.tagRequest = request;
      fresh.push_back(std::move(d));
    }
  }
  // Links go both ways and only within one plug-in. If a lists b and b lists a, each still gets
  // the other once, because add skips an id already present.
  for (ZemPluginDim& d : fresh) {
    for (const std::wstring& name : d.tag.equivalents) {
      if (name.empty() || ZemEqualsIgnoreCase(name, d.tagId)) continue;
      for (ZemPluginDim& e : fresh) {
        if (e.pluginId != d.pluginId || !ZemEqualsIgnoreCase(e.tagId, name)) continue;
        if (&e != &d) {
          auto add = [](std::vector<int32_t>& v, int32_t x) {
            for (int32_t y : v)
              if (y == x) return;
            v.push_back(x);
          };
          add(d.siblings, e.id);
          add(e.siblings, d.id);
        }
        break;
      }
    }
  }
  Dims() = std::move(fresh);
  // The windows are listed before any is touched, and each is checked again on its turn, because
  // revalidating one can start a search while the list is being walked.
  std::vector<ZemSearchWindow*> windows;
  ZemSearchWindow::ForEach([&](ZemSearchWindow* w) { windows.push_back(w); });
  for (ZemSearchWindow* w : windows)
    if (ZemSearchWindow::IsAlive(w)) ZemCapsulesRevalidateWindow(w);
}

void ZemCapsulesRevalidateWindow(ZemSearchWindow* w) {
  if (!w || !ZemSearchWindow::IsAlive(w)) return;
  ZemSearchWindow* prev = ZemSearchWindow::Cur();
  // The calls below that name no window are made with w as the current one; the former one comes
  // back at the end if it is still alive.
  ZemSearchWindow::SetCur(w);
  ZemCapsuleState& s = w->chain;
  // An open capsule edit is given up first, since erasing capsules could leave editIndex pointing
  // at another one; the words set aside for it return to the box.
  if (s.editIndex >= 0 && s.editIndex < static_cast<int32_t>(s.capsules.size())) {
    ZemSetSearchText(s.savedWords);
    s.savedWords.clear();
    s.editIndex = -1;
  } else {
    s.editIndex = -1;
  }
  bool removed = false;
  // Walks backwards so that an erase does not shift the capsules still to be checked. With cursor
  // 2, erasing index 0 moves the cursor to 1, while erasing index 2 leaves it.
  for (int32_t i = static_cast<int32_t>(s.capsules.size()) - 1; i >= 0; --i) {
    const ZemCapsule& c = s.capsules[static_cast<size_t>(i)];
    if (c.dim == 0 || ZemDimExists(c.dim)) continue;
    s.capsules.erase(s.capsules.begin() + i);
    if (i < s.cursor) --s.cursor;
    removed = true;
  }
  if (s.cursor > static_cast<int32_t>(s.capsules.size())) s.cursor = static_cast<int32_t>(s.capsules.size());
  if (removed) {
    ZemCapsuleBlockSelClear();
    w->Invalidate();
    std::wstring box = ZemSearchText();
    ZemScheduleHistoryCommit(ZemChainTextForUndo());
    // With capsules left the search runs again over them; with none left a search starts only if
    // rows are shown or the box holds words, so an idle window stays idle.
    if (!s.capsules.empty()) {
      ZemRunSearch(box, false);
      ZemBoxUndoPush();
    } else if (w->rowCount > 0 || !ZemTrimBlanks(box).empty()) {
      ZemStartSearch(false);
    }
  }
  ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(prev) ? prev : nullptr);
}
