// The built-in documents: seven Markdown texts in the program's resources
// (RCDATA), each parsed once into a cached view; the document rows that
// embed them, and the user-guide tabs.
#include <algorithm>

#include "app/preview/markdown/md_view.h"
#include "app/settings/layout/layout.h"
#include "app/settings/pages/pages.h"
#include "app/settings/shell/state.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

constexpr int kResourceIds[kZemDocumentCount] = {203, 204, 206, 207, 208, 209, 210};

ZemMdView* g_documents[kZemDocumentCount] = {};
ZemSetDocumentSource g_source = nullptr;

bool ResourceBytes(int resourceId, std::string* bytes) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!found) return false;
  const DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data || size == 0) return false;
  bytes->assign(static_cast<const char*>(data), size);
  return true;
}

constexpr ZemGuideTab kTabs[kZemGuideTabCount] = {
    {L"设置.使用说明.快速上手", L"快速上手.md", 3},     {L"设置.使用说明.搜索条件", L"搜索条件说明.md", 4},
    {L"设置.使用说明.搜索模式", L"搜索模式简介.md", 0}, {L"设置.使用说明.快捷键", L"快捷键说明.md", 5},
    {L"设置.使用说明.鼠标与排查", L"鼠标与排查.md", 6}, {L"设置.使用说明.URL协议", L"URL协议简介.md", 2}};

}  // namespace

int ZemSetDocumentResourceId(int index) {
  return index >= 0 && index < kZemDocumentCount ? kResourceIds[index] : 0;
}

void ZemSetDocumentSourceForTests(ZemSetDocumentSource source) { g_source = source; }

ZemMdView* ZemSetDocument(int index) {
  if (index < 0 || index >= kZemDocumentCount) return nullptr;
  if (!g_documents[index]) {
    g_documents[index] = ZemMdViewCreate();
    std::string bytes;
    const bool found = g_source ? g_source(kResourceIds[index], &bytes) : ResourceBytes(kResourceIds[index], &bytes);
    if (found && !bytes.empty()) ZemMdViewParse(g_documents[index], bytes.data(), bytes.size());
  }
  return g_documents[index];
}

void ZemSetReleaseDocumentResources() {
  for (ZemMdView* view : g_documents)
    if (view) ZemMdViewReleaseResources(view);
}

void ZemSetDropDocumentsForTests() {
  for (ZemMdView*& view : g_documents) {
    if (view) ZemMdViewDestroy(view);
    view = nullptr;
  }
}

const ZemGuideTab* ZemGuideTabs() { return kTabs; }

int ZemSetGuideTab() { return std::clamp(ZemSettings().tabIndex, 0, kZemGuideTabCount - 1); }

void ZemSetAddDocumentRow(int index, const std::wstring& fileName) {
  ZemSettingsState& s = ZemSettings();
  ZemSetRowInit init;
  init.kind = kZemSetDocument;
  ZemSetRow* row = ZemSetAddRow(init);
  if (!row) return;
  float width = 0, height = 0;
  const bool sized = ZemSetClientSize(&width, &height);
  const float scale = ZemSetScale(1);
  ZemMdView* view = ZemSetDocument(index);
  row->document = view;
  if (!s.renderTarget || !sized || width <= 100) {
    if (index >= 0 && index < kZemDocumentCount) s.documentNeedsLayout[index] = true;
    row->height = ZemSetScale(200);
    return;
  }
  if (index >= 0 && index < kZemDocumentCount) s.documentNeedsLayout[index] = false;
  const float available = width - ZemSetSidebarWidth() - ZemSetScale(24) - ZemSetScale(28) - ZemSetScale(36);
  float documentHeight = 0;
  if (view && available >= 40) {
    ZemMdViewEnsureResources(view, s.renderTarget, scale);
    if (!view->blocks.empty()) {
      if (view->layoutWidth != available || view->layoutScale != scale ||
          view->layoutSkinGeneration != ZemSkinGeneration())
        ZemMdViewLayout(view, available, scale);
      documentHeight = view->documentHeight;
    }
  }
  if (documentHeight > 0) {
    row->height = documentHeight;
    return;
  }
  row->kind = kZemSetNote;
  row->document = nullptr;
  row->label = ZemTr(L"设置.关于.文档缺失");
  row->explanation = ZemFormat(ZemTr(L"设置.关于.文档缺失.说明"), fileName);
  row->height = ZemSetScale(62);
}

void ZemSetAddDocumentCard(const std::wstring& title, const std::wstring& fileName) {
  ZemSetAddCard(0, title);
  ZemSetAddDocumentRow(1, fileName);
}

void ZemSetBuildGuidePage() {
  const int tab = ZemSetGuideTab();
  ZemSetAddCard(0, ZemTr(L"设置分类.使用说明"));
  std::vector<std::wstring> titles;
  for (const ZemGuideTab& t : kTabs) titles.push_back(ZemTr(t.titleKey));
  ZemSetRowInit init;
  init.id = 6300;
  init.kind = kZemSetTabs;
  init.tabTitles = &titles;
  init.tabSelected = tab;
  ZemSetAddRow(init);
  ZemSetAddDocumentRow(kTabs[tab].document, kTabs[tab].fileName);
}
