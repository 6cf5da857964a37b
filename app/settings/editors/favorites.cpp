// The one-sentence favourites: every row checked in order, then the whole
// list replaced and written in one step (the previous list stays when the
// write fails).
#include "app/config/sentence_data.h"
#include "app/settings/editors/editors.h"
#include "app/settings/neighbours.h"
#include "app/settings/shell/state.h"
#include "app/shell/localisation.h"
#include "app/shell/program_utils.h"
#include "app/shell/win32.h"
#include "app/ui/controls/notices.h"

namespace {

void Notice(const std::wstring& text, int kind) {
  if (HWND hwnd = ZemSettings().hwnd) ZemShowNotice(hwnd, text.c_str(), kind, ZemSetScale(1));
}

std::wstring Trimmed(const std::unique_ptr<ZemEditBox>& box) {
  if (!box) return {};
  const std::wstring& t = box->text;
  const size_t first = t.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return {};
  return t.substr(first, t.find_last_not_of(L" \t\r\n") - first + 1);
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
      Notice(ZemTr(L"错误.收藏内容为空"), 2);
      return;
    }
    if (!f.target.empty() && f.target != L"文件夹" && f.target != L"文件") {
      Notice(ZemTr(L"错误.收藏目标词"), 2);
      return;
    }
    std::wstring name;
    if (UnknownPlaceholder(f.content, &name)) {
      Notice(ZemFormat(ZemTr(L"错误.收藏未知占位符"), name), 2);
      return;
    }
    for (const ZemFavorite& earlier : kept)
      if (earlier.content == f.content) {
        Notice(ZemFormat(ZemTr(L"错误.收藏内容重复"), f.content), 2);
        return;
      }
    kept.push_back(std::move(f));
  }
  if (ZemReplaceFavorites(kept)) {
    ZemSettingsReloadFlag(kZemReloadFavorites) = true;
    Notice(ZemTr(L"收藏.已保存"), 1);
  } else {
    Notice(ZemTr(L"错误.收藏写盘失败"), 2);
  }
  ZemSettings().layoutDirty = true;
  if (HWND hwnd = ZemSettings().hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}
