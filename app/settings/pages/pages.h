// The settings pages: the row builders of every page, the engine table
// they read through, the built-in documents, the account right behind the
// memory-lock switch, the loaders of the editable tables and the small texts
// the pages format. UI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "app/settings/layout/model.h"
#include "zemlok.h"

// ---- Engine ----
#define ZEM_SET_ENGINE_CALLS(X)                                                                      \
  X(GetVersion) X(IsScanning) X(GetLastError) X(db_GetMemorySize) X(db_GetMemorySizeString)          \
  X(icon_GetPendingCount) X(sync_GetPendingCount) X(result_GetPendingIconCount)                      \
  X(db_IsPerformanceSwitch) X(db_IsScanPerformanceSwitch) X(sync_IsPerformanceSwitch)                \
  X(db_GetPerformanceText) X(db_GetScanPerformanceText) X(sync_GetPerformanceText)                   \
  X(filter_GetFilterJSON) X(alias_GetAliasJSON) X(db_GetExcludedDirs) X(db_GetDrivesJson)                  \
  X(db_ClearPerformanceText) X(db_ClearScanPerformanceText) X(sync_ClearPerformanceText)

struct ZemSetEngineCalls {
#define ZEM_SET_FIELD(name) decltype(&zem_##name) name = &zem_##name;
  ZEM_SET_ENGINE_CALLS(ZEM_SET_FIELD)
#undef ZEM_SET_FIELD
  // The process's engine (the shell's; null while there is none).
  zem_engine* (*engine)() = nullptr;
};

const ZemSetEngineCalls& ZemSetEngine();
// Installs a table (copied); null restores the DLL's exports and the shell's engine.
void ZemSetSetEngineForTests(const ZemSetEngineCalls* calls);
zem_engine* ZemSetEngineHandle();

// ---- Pages ----
// The builder of a page of the program (null for an id without one).
using ZemSetPageBuilderFn = void (*)();
ZemSetPageBuilderFn ZemSetBuiltInPage(int pageId);
void ZemSetBuildGeneralPage();      // 0
void ZemSetBuildGuidePage();        // 1
void ZemSetBuildWindowPage();       // 2
void ZemSetBuildAppearancePage();   // 3
void ZemSetBuildListPage();         // 4
void ZemSetBuildMatchingPage();     // 5
void ZemSetBuildOpeningPage();      // 6
void ZemSetBuildProfilesPage();     // 7
void ZemSetBuildIndexPage();        // 8
void ZemSetBuildReadLimitsPage();   // 9
void ZemSetBuildTablesPage();       // 10
void ZemSetBuildFavoritesPage();    // 11
void ZemSetBuildMemoryPage();       // 12
void ZemSetBuildAboutPage();        // 14

// The link word of the protocol row opens the demonstration page of the
// program folder (docs\link-demo.html); the text stays valid for the process.
const wchar_t* ZemLinkDemoPage();

// ---- Texts ----
// An engine text: carriage returns removed, trailing line feeds and spaces stripped.
std::wstring ZemEngineText(const char* utf8);
// "1023 B", "1.5 KB" .. "1024.0 TB".
std::wstring ZemByteSizeText(int64_t bytes);
// Icons still pending in the current searches of every live window.
int64_t ZemPendingIconTotal();
// The refresh signature of the memory and performance page.
std::wstring ZemPerfSignature();
// Clears a timing text (0 load and save, 1 scan, 2 change tracking) when there is an engine.
void ZemClearPerfText(int which);
// The environment line of the About page.
std::wstring ZemAboutEnvironmentText();

// ---- Account right to lock memory pages ----
// -2 undetermined, -1 not held, 0 held and in the token, 1 held and enabled,
// 2 granted (token not yet), 3 removed (token still has it).
int32_t ZemLockPagesState();
bool ZemLockPagesGrant(bool grant);
bool ZemLockPagesInToken(bool* enabled);
std::wstring ZemLockPagesStateText(int32_t state);

// Where the account right is read and changed: the local security policy,
// or a state the tests install.
struct ZemAccountRights {
  virtual ~ZemAccountRights() = default;
  virtual bool InToken(bool* enabled) = 0;
  virtual int32_t State() = 0;
  virtual bool Grant(bool grant) = 0;
};
struct AccountRightsLsa : ZemAccountRights {
  bool InToken(bool* enabled) override;
  int32_t State() override;
  bool Grant(bool grant) override;
};
// Null restores the policy.
void ZemSetAccountRightsForTests(ZemAccountRights* rights);

// ---- Documents ----
constexpr int kZemDocumentCount = 7;
constexpr int kZemGuideTabCount = 6;
// The cached view of document index (0..6; null outside), parsed from its
// resource on first use.
ZemMdView* ZemSetDocument(int index);
// The resource id of a document index.
int ZemSetDocumentResourceId(int index);
// Where the documents' bytes come from (the program's RCDATA unless a test
// serves them); false when there is none.
using ZemSetDocumentSource = bool (*)(int resourceId, std::string* bytes);
void ZemSetDocumentSourceForTests(ZemSetDocumentSource source);
// Releases the cached views' drawing resources (the views stay).
void ZemSetReleaseDocumentResources();
// Drops every cached view (tests).
void ZemSetDropDocumentsForTests();
int ZemSetGuideTab();
struct ZemGuideTab {
  const wchar_t* titleKey;
  const wchar_t* fileName;
  int document;
};
const ZemGuideTab* ZemGuideTabs();
void ZemSetAddDocumentRow(int index, const std::wstring& fileName);
void ZemSetAddDocumentCard(const std::wstring& title, const std::wstring& fileName);

// ---- Editable tables ----
bool ZemSetLoadCategories();
bool ZemSetLoadAliases();
bool ZemSetLoadFavorites();
int ZemSetCategoryCount();
int ZemSetAliasCount();
int ZemSetFavoriteCount();
