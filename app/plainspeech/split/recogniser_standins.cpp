// Stand-ins for the recognisers of recognisers.h that are not built yet:
// each answers "not recognised" and appends nothing (ZemCleanNameText gives
// the text unchanged, ZemAddChipWithExtension adds its chips,
// ZemCutFileNamePartWords -1, ZemSplitAtPathBoundary 0).
// Delete a line when its real recogniser lands.
#include "app/plainspeech/split/recognisers.h"

bool ZemStripStatVerb(std::wstring&) { return false; }
bool ZemIsBareOrderRequest(const std::wstring&) { return false; }
bool ZemMatchStatPhrase(const std::wstring&, ZemChipList&, const ZemSplitContext&, bool*) { return false; }
bool ZemMatchHowManyInPlace(const std::wstring&, ZemChipList&, const ZemSplitContext&) { return false; }
bool ZemTriggerMatches(const std::wstring&, const std::wstring&, const ZemTriggerEntry&) { return false; }
bool ZemApplyTriggerDictionary(const std::wstring&, const std::vector<ZemTriggerEntry>*, ZemChipList&) { return false; }
bool ZemDictionaryConflict(const std::wstring&, const std::vector<ZemTriggerEntry>*) { return false; }
void ZemApplyDictionaryToNameChips(ZemChipList&, size_t, const std::vector<ZemTriggerEntry>*) {}
const ZemTriggerEntry* ZemFindDictionaryEntry(const std::wstring&, const std::vector<ZemTriggerEntry>*) { return nullptr; }
bool ZemMatchSortField(const std::wstring&, int32_t& order, std::wstring& field, int32_t& statKind) {
  order = 0;
  field.clear();
  statKind = -1;
  return false;
}
bool ZemApplySortField(ZemChipList&, int32_t, const std::wstring&, int32_t) { return false; }
bool ZemStripVagueReference(std::wstring&) { return false; }
bool ZemDictionaryChips(const std::wstring&, ZemChipList&, const std::vector<ZemTriggerEntry>*, const ZemSplitContext&) { return false; }
