#include "app/views/paint/empty_state.h"

#include <algorithm>
#include <cmath>

#include "app/searchbox/compile/submission.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"
#include "app/views/list/engine_calls.h"
#include "app/views/view_services.h"
#include "app/views/views.h"

namespace {

float U(float v) { return ZemScaleF(v); }

float RunWidth(const std::wstring& text, ZemTextFormat* format) {
  if (text.empty() || !format || !ZemActiveOps) return 0;
  ZemTextLayout* layout = nullptr;
  if (ZemActiveOps->CreateTextLayout(text.c_str(), static_cast<uint32_t>(text.size()), format, 10000, 100, &layout) < 0 ||
      !layout)
    return 0;
  ZemTextMetrics m{};
  const float w = ZemActiveOps->GetLayoutMetrics(layout, &m) >= 0 ? m.width : 0;
  ZemCachedLayoutFree(layout);
  return std::isfinite(w) && w > 0 ? w : 0;
}

ZemBrush* Scaled(int paletteIndex, float scale) {
  ZemColor c = ZemCurrentPalette[paletteIndex];
  c.a *= scale;
  return ZemBrushForColor(c);
}

void Picture(ZemRenderTarget* t, float cx, float cy) {
  const ZemGradientStop stops[2] = {{0, ZemCurrentPalette[kZemAccentSoft]}, {1, ZemColor{0, 0, 0, 0}}};
  ZemBrush* glow = nullptr;
  if (ZemActiveOps->CreateRadialBrush(t, {cx, cy}, {0, 0}, U(80), U(80), stops, 2, &glow) >= 0 && glow) {
    const ZemEllipse e{{cx, cy}, U(80), U(80)};
    ZemActiveOps->FillEllipse(t, &e, glow);
    ZemReleaseBrush(glow);
  }
  ZemBrush* line = Scaled(kZemAccent, 0.55f);
  if (!line) return;
  const float s = U(1.2f), x0 = cx - U(24), y0 = cy - U(20);
  const ZemRoundRect body{{x0, y0 + U(8), x0 + U(48), y0 + U(40)}, U(4), U(4)};
  ZemActiveOps->DrawRoundRect(t, &body, line, s, nullptr);
  const ZemPoint tab[4] = {{x0 + U(2), y0 + U(8)}, {x0 + U(12), y0 + U(8)}, {x0 + U(16), y0 + U(2)}, {x0 + U(28), y0 + U(2)}};
  for (int i = 0; i < 3; ++i) ZemActiveOps->DrawLine(t, tab[i], tab[i + 1], line, s, nullptr);
  const ZemPoint c{x0 + 0.62f * U(48), y0 + 0.56f * U(40)};
  const ZemEllipse lens{c, U(11), U(11)};
  ZemActiveOps->DrawEllipse(t, &lens, line, s, nullptr);
  const ZemPoint from{c.x + 0.7071f * U(11), c.y + 0.7071f * U(11)};
  ZemActiveOps->DrawLine(t, from, {from.x + U(9), from.y + U(9)}, line, s, nullptr);
}

std::wstring ModeName(int mode) {
  switch (mode) {
    case 1: return ZemTr(L"搜索模式.正则表达式");
    case 2: return L"SQL";
    case 3: return ZemTr(L"搜索模式.Lua过滤");
    case 4: return ZemTr(L"搜索模式.Lua执行");
    default: return ZemTr(L"搜索模式.通配符");
  }
}

}  // namespace

std::vector<ZemTextRun> ZemSplitTemplateRuns(const std::wstring& text, const std::wstring* arguments, int count) {
  std::vector<ZemTextRun> runs;
  std::wstring literal;
  for (size_t j = 0; j < text.size(); ++j) {
    if (text[j] == L'{' && j + 2 < text.size() && text[j + 1] >= L'0' && text[j + 1] <= L'9' &&
        text[j + 1] - L'0' < count && text[j + 2] == L'}') {
      if (!literal.empty()) runs.push_back(ZemTextRun{literal, false});
      literal.clear();
      runs.push_back(ZemTextRun{arguments[text[j + 1] - L'0'], true});
      j += 2;
      continue;
    }
    literal += text[j];
  }
  if (!literal.empty()) runs.push_back(ZemTextRun{literal, false});
  return runs;
}

void ZemDrawRunsCentered(const std::vector<ZemTextRun>& runs, const ZemRect& rect, ZemTextFormat* format) {
  std::vector<float> widths;
  float total = 0;
  for (const ZemTextRun& r : runs) {
    widths.push_back(RunWidth(r.text, format));
    total += widths.back();
  }
  ZemDrawWindow dw;
  if (!ZemCurrentDrawWindow(&dw)) return;
  float x = (rect.left + rect.right) / 2 - total / 2;
  for (size_t i = 0; i < runs.size(); ++i) {
    ZemBrush* b = dw.resources->paletteBrushes[runs[i].highlighted ? kZemBrushAccent : kZemBrushTextFaint];
    const ZemRect box{x, rect.top, x + widths[i] + 1, rect.bottom};
    if (!runs[i].text.empty() && b)
      ZemDrawText(runs[i].text.c_str(), static_cast<uint32_t>(runs[i].text.size()), format, &box, b, 0);
    x += widths[i];
  }
}

void ZemListEmptyState() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemDrawWindow dw;
  if (!w || !ZemActiveOps || !ZemCurrentDrawWindow(&dw) || !dw.resources->drawingSurface) return;
  ZemRenderTarget* t = dw.resources->drawingSurface;
  ZemBrush* const* brushes = dw.resources->paletteBrushes;
  const ZemRectF& list = w->layout.listRect;
  const float cx = list.left + 0.5f * (list.right - list.left);
  const float cy = list.top + 0.38f * (list.bottom - list.top);
  Picture(t, cx, cy);
  zem_engine* engine = ZemViewsEngineHandle();
  const ZemViewsEngineCalls& e = ZemViewsEngine();
  const bool scanning = engine && e.IsScanning(engine) != 0;
  std::wstring title, subtitle, hint;
  std::vector<ZemTextRun> runs;
  std::wstring drive;
  int32_t done = 0, total = 0;
  zem::list_up::ScanProgress(&drive, &done, &total);
  if (engine && e.db_GetEngineState(engine) == 1) {
    title = ZemTr(L"状态栏.正在加载数据库");
  } else if (scanning) {
    title = ZemFormat(ZemTr(L"列表.空态正在扫描"), drive);
    subtitle = ZemTr(L"状态栏.正在建立索引");
  } else if (!ZemSearchText().empty()) {
    title = ZemTr(L"列表.空态未找到");
    const std::wstring mode = ModeName(w->searchMode >= 0 && w->searchMode <= 4 ? w->searchMode : 0);
    const std::vector<std::wstring>& categories = ZemFilterNames();
    if (w->selectedFilter >= 1 && w->selectedFilter < static_cast<int32_t>(categories.size())) {
      const std::wstring args[2] = {mode, categories[static_cast<size_t>(w->selectedFilter)]};
      runs = ZemSplitTemplateRuns(ZemTr(L"列表.空态无匹配模式分类"), args, 2);
      hint = ZemTr(L"列表.空态切换分类");
    } else {
      runs = ZemSplitTemplateRuns(ZemTr(L"列表.空态无匹配模式"), &mode, 1);
      hint = ZemTr(L"列表.空态换个关键词");
    }
  } else {
    title = ZemTr(w->searchMode >= 2 && w->searchMode <= 4 ? L"列表.空态输入语句" : L"列表.空态输入关键词");
    subtitle = ZemTr(L"列表.空态欢迎语");
  }
  const ZemRect titleBox{cx - U(200), cy + U(52), cx + U(200), cy + U(76)};
  if (!title.empty() && brushes[kZemBrushTextDim])
    ZemDrawText(title.c_str(), static_cast<uint32_t>(title.size()), ZemFmtHeadingCenter, &titleBox,
                brushes[kZemBrushTextDim], 0);
  const ZemRect subBox{cx - U(240), cy + U(78), cx + U(240), cy + U(98)};
  if (!runs.empty()) ZemDrawRunsCentered(runs, subBox, ZemFmtCenter);
  else if (!subtitle.empty()) ZemDrawTextEllipsis(subtitle, &subBox, ZemFmtCenter, brushes[kZemBrushTextFaint]);
  if (!hint.empty()) {
    const ZemRect hintBox{cx - U(240), cy + U(100), cx + U(240), cy + U(120)};
    ZemDrawTextEllipsis(hint, &hintBox, ZemFmtCenter, brushes[kZemBrushTextFaint]);
  }
  if (!scanning || total < 1) return;
  const int64_t pct = std::min<int64_t>(static_cast<int64_t>(static_cast<double>(done) * 100 / total), 100);
  const std::wstring text = drive + L" \u00B7 " + ZemFormatThousands(pct) + L"%";
  const ZemRect textBox{cx - U(130), cy + U(110), cx + U(130), cy + U(128)};
  ZemDrawTextEllipsis(text, &textBox, ZemFmtCenter, brushes[kZemBrushTextFaint]);
  if (ZemBrush* b = brushes[kZemBrushBorder]) {
    const ZemRoundRect track{{cx - U(130), cy + U(132), cx + U(130), cy + U(136)}, U(2), U(2)};
    ZemActiveOps->FillRoundRect(t, &track, b);
  }
  if (pct > 0) {
    if (ZemBrush* g = dw.resources->horizontalAccentGradient) {
      ZemActiveOps->SetLinearStart(g, {cx - U(130), 0});
      ZemActiveOps->SetLinearEnd(g, {cx + U(130), 0});
      const ZemRoundRect bar{{cx - U(130), cy + U(132), cx - U(130) + U(260) * pct / 100.0f, cy + U(136)}, U(2), U(2)};
      ZemActiveOps->FillRoundRect(t, &bar, g);
    }
  }
}
