// Stand-ins for the recognisers of recognisers.h that are not built yet:
// each answers "not recognised" and appends nothing (ZemCleanNameText gives
// the text unchanged, ZemAddChipWithExtension adds its chips,
// ZemCutFileNamePartWords -1, ZemSplitAtPathBoundary 0).
// Delete a line when its real recogniser lands.
#include "app/plainspeech/split/recognisers.h"

bool ZemDescribeEpisodePattern(const std::wstring&, std::wstring&) { return false; }
