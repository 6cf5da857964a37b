// The listing of the shipped walk: the system's. Alone in its file, so a
// test executable's own WalkListing replaces it.
#include "engine/indexing/walker/folder_listing.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

std::shared_ptr<FolderListing> WalkListing() { return SystemFolderListing(); }

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
