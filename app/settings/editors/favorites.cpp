// The one-sentence favourites: every row checked in order, then the whole
// list replaced and written in one step (the previous list stays when the
// write fails).
#include "app/config/sentence_data.h"
#include "app/settings/editors/editors.h"
#include "app/settings/settings_internal.h"
#include "app/settings/shell/state.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/controls/notices.h"

namespace {


std::wstring Trimmed(const std::unique_ptr<ZemEditBox>& box) {
  return box ? ZemSetTrimmed(box->text, L" \t\r\n") : std::wstring();
}

// The first placeholder name that is not a known one; false when all are known.
bool UnknownPlaceholder(const std::wstring& content, std::wstring* name) {
  static const wchar_t* const kKnown[] = {L"路径", L"父目录", L"文件名", L"主文件名", L"扩展名"};
  size_t at = 0;
  while ((at = content.find(L'{', at)) != std::wstring::npos) {
    const size_t close = content.find(L'}', at + 1);
    if (close == std::wstring::npos) return false;
    const std::wstring n = content.substr(at + 1, close - at - 1);
    bool known = false;
    for (const wchar_t* k : kKnown) known = known || n == k;
    if (!known) {
      *name = n;
      return true;
    }
    at = close + 1;
  }
  return false;
}

}  // namespace

void ZemSaveFavoriteTable() {
  const auto& boxes = ZemFavoriteEditBoxes();
  std::vector<ZemFavorite> kept;
  for (size_t row = 0; row + 3 <= boxes.size(); row += 3) {
    ZemFavorite f{Trimmed(boxes[row]), Trimmed(boxes[row + 1]), Trimmed(boxes[row + 2])};
    if (f.content.empty()) {
      ZemSetNotice(ZemTr(L"错误.收藏内容为空"), 2);
      return;
    }
    if (!f.target.empty() && f.target != L"文件夹" && f.target != L"文件") {
      ZemSetNotice(ZemTr(L"错误.收藏目标词"), 2);
      return;
    }
    std::wstring name;
    if (UnknownPlaceholder(f.content, &name)) {
      ZemSetNotice(ZemFormat(ZemTr(L"错误.收藏未知占位符"), name), 2);
      return;
    }
    for (const ZemFavorite& earlier : kept)
      if (earlier.content == f.content) {
        ZemSetNotice(ZemFormat(ZemTr(L"错误.收藏内容重复"), f.content), 2);
        return;
      }
    kept.push_back(std::move(f));
  }
  if (ZemReplaceFavorites(kept)) {
    ZemSettingsReloadFlag(kZemReloadFavorites) = true;
    ZemSetNotice(ZemTr(L"收藏.已保存"), 1);
  } else {
    ZemSetNotice(ZemTr(L"错误.收藏写盘失败"), 2);
  }
  ZemSettings().layoutDirty = true;
  if (HWND hwnd = ZemSettings().hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}
