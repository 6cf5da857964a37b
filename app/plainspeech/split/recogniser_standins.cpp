// Stand-ins for the recognisers of recognisers.h that are not built yet:
// each answers "not recognised" and appends nothing (ZemCleanNameText gives
// the text unchanged, ZemAddChipWithExtension adds its chips,
// ZemCutFileNamePartWords -1, ZemSplitAtPathBoundary 0).
// Delete a line when its real recogniser lands.
#include "app/plainspeech/split/recognisers.h"

bool ZemTriggerMatches(const std::wstring&, const std::wstring&, const ZemTriggerEntry&) { return false; }
bool ZemApplyTriggerDictionary(const std::wstring&, const std::vector<ZemTriggerEntry>*, ZemChipList&) { return false; }
bool ZemDictionaryConflict(const std::wstring&, const std::vector<ZemTriggerEntry>*) { return false; }
void ZemApplyDictionaryToNameChips(ZemChipList&, size_t, const std::vector<ZemTriggerEntry>*) {}
const ZemTriggerEntry* ZemFindDictionaryEntry(const std::wstring&, const std::vector<ZemTriggerEntry>*) { return nullptr; }
bool ZemDictionaryChips(const std::wstring&, ZemChipList&, const std::vector<ZemTriggerEntry>*, const ZemSplitContext&) { return false; }
bool ZemDescribeEpisodePattern(const std::wstring&, std::wstring&) { return false; }
