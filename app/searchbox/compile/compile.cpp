// Capsule compilation by editor kind. (First step: name and path capsules,
// size and extension capsules of one value; the other kinds compile to
// nothing and show red until their compilers land.)
#include "app/plainspeech/extension.h"
#include "app/plainspeech/size_value.h"
#include "app/searchbox/searchbox.h"
#include "app/shell/program_utils.h"
#include "app/shell/model/search_window.h"

namespace {

int32_t WindowMode() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? w->searchMode : 0;
}

}  // namespace

void ZemCapsuleCompile(ZemCapsule* c, int32_t dim, const std::wstring& value) {
  if (!c) return;
  c->dim = dim;
  c->value = value;
  c->key = L"dim:" + std::to_wstring(dim) + L":" + value;
  c->compiled = true;
  c->query.clear();
  c->queryType = 0;
  c->fieldOff = !ZemDimFieldEnabled(dim);
  if (c->fieldOff || value.empty()) return;
  switch (dim) {
    case kZemDimName: {
      int32_t m = c->matchMode >= 0 ? c->matchMode : WindowMode();
      c->queryType = m == 1 ? 1 : 0;
      c->query = value;
      break;
    }
    case kZemDimPath: {
      std::wstring text;
      if (c->matchMode >= 0 || c->matchTarget >= 0) {
        c->queryType = c->matchMode == 1 ? 1 : 0;
        c->query = value;
      } else if (ZemPathCapsuleText(value, &text)) {
        c->queryType = 0;
        c->query = text;
      }
      break;
    }
    case kZemDimSize:
    case kZemDimExtension: {
      // One value (the value lists with alternatives come with their compilers).
      const ZemDimDef* d = ZemDimDefById(dim);
      std::string out;
      if (dim == kZemDimSize) ZemSizeValueToSql(out, d && d->column ? d->column : "Size", value);
      else ZemExtValueToSql(out, d && d->column ? d->column : "Ext", value, true);
      if (!out.empty()) {
        c->queryType = 2;
        c->query = ZemUtf8ToWide(out);
      }
      break;
    }
    default: break;
  }
}

void ZemCapsulesRefreshFieldState() {}
