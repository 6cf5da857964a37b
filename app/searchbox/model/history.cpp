// The per-dimension input history, which also caches plug-in answers. The
// lists are the configuration's history table, so they are read and written
// with the configuration file (胶囊输入历史).
#include "app/config/config_model.h"
#include "app/searchbox/searchbox.h"

namespace {

// Keeps one newest-first list of values per dimension, in a map held by the configuration. Typed
// values and cached answers share an entry: both adders start from the entry already stored for
// the value, change their own fields and move it to the front. Adding to the history, removing and
// clearing save the configuration when something changed, while caching an answer does not save by
// itself. Values are compared without regard to case.
bool SameValue(const std::wstring& a, const std::wstring& b) { return ZemEqualsIgnoreCase(a, b); }

}  // namespace

ZemHistoryList* ZemDimHistory(int32_t id) {
  std::wstring key = ZemDimHistoryKey(id);
  if (key.empty()) return nullptr;
  // The index operator creates a missing list, so merely asking for one changes the map.
  return &ZemCapsuleHistory()[key];
}

const ZemHistoryEntry* ZemHistoryFind(const ZemHistoryList& list, const std::wstring& value) {
  for (const ZemHistoryEntry& e : list)
    if (SameValue(e.value, value)) return &e;
  return nullptr;
}

bool ZemHistoryPushFront(ZemHistoryList* list, const ZemHistoryEntry& entry) {
  if (!list) return false;
  if (!list->empty()) {
    const ZemHistoryEntry& f = list->front();
    // An identical entry already in front returns false, which spares the caller a needless save.
    if (SameValue(f.value, entry.value) && f.type == entry.type && f.query == entry.query &&
        f.matchMode == entry.matchMode)
      return false;
  }
  // The copy comes before any erasing, since entry may refer to an element of this very list.
  ZemHistoryEntry copy = entry;
  // Goes backwards so that erasing does not shift the positions still to be visited.
  for (size_t i = list->size(); i-- > 0;)
    if (SameValue((*list)[i].value, copy.value)) list->erase(list->begin() + static_cast<ptrdiff_t>(i));
  list->insert(list->begin(), std::move(copy));
  if (list->size() > static_cast<size_t>(kZemMaxCapsuleHistory)) list->resize(kZemMaxCapsuleHistory);
  return true;
}

void ZemCapsuleHistoryAdd(int32_t dim, const std::wstring& value, int32_t matchMode) {
  if (dim == 0 || value.empty() || !ZemDimSettingGet(dim, 0)) return;
  ZemHistoryList* list = ZemDimHistory(dim);
  if (!list) return;
  ZemHistoryEntry entry;
  if (const ZemHistoryEntry* old = ZemHistoryFind(*list, value)) entry = *old;
  entry.value = value;
  // -1 is stored when the dimension has no match modes or the given mode is neither 0 nor 1.
  entry.matchMode = ZemDimHasMatchModes(dim) && (matchMode == 0 || matchMode == 1) ? matchMode : -1;
  bool changed = ZemHistoryPushFront(list, entry);
  if (list->empty()) ZemCapsuleHistory().erase(ZemDimHistoryKey(dim));
  if (changed) ZemSaveConfig();
}

void ZemCapsuleCacheAdd(int32_t dim, const std::wstring& value, const std::wstring& modeWord,
                        const std::wstring& query) {
  if (!ZemDimCacheAllowed(dim) || value.empty() || query.empty()) return;
  ZemHistoryList* list = ZemDimHistory(dim);
  if (!list) return;
  ZemHistoryEntry entry;
  if (const ZemHistoryEntry* old = ZemHistoryFind(*list, value)) entry = *old;
  entry.value = value;
  entry.type = modeWord;
  entry.query = query;
  ZemHistoryPushFront(list, entry);
}

void ZemCapsuleHistoryRemove(int32_t dim, const std::wstring& value) {
  std::wstring key = ZemDimHistoryKey(dim);
  auto& map = ZemCapsuleHistory();
  // Uses find rather than ZemDimHistory, so a removal never creates an empty list.
  auto it = map.find(key);
  if (key.empty() || it == map.end() || value.empty()) return;
  size_t before = it->second.size();
  for (size_t i = it->second.size(); i-- > 0;)
    if (SameValue(it->second[i].value, value)) it->second.erase(it->second.begin() + static_cast<ptrdiff_t>(i));
  if (it->second.size() == before) return;
  if (it->second.empty()) map.erase(it);
  ZemSaveConfig();
}

int32_t ZemCapsuleHistoryCount(int32_t dim) {
  std::wstring key = ZemDimHistoryKey(dim);
  auto& map = ZemCapsuleHistory();
  auto it = map.find(key);
  return key.empty() || it == map.end() ? 0 : static_cast<int32_t>(it->second.size());
}

void ZemCapsuleHistoryClear(int32_t dim) {
  std::wstring key = ZemDimHistoryKey(dim);
  if (key.empty() || !ZemCapsuleHistory().count(key)) return;
  ZemCapsuleHistory().erase(key);
  ZemSaveConfig();
}
