// Suggestions below the search box: the row record, each dimension's value
// list (switch fields, presets and dynamic values, history, examples), the
// plug-in value rows with their 500 ms answer slot, the scored list for an
// "@" token or a capsule value, and the dropdown (state, refresh, keys,
// mouse, thumb, painting, accepting). The dropdown is no window: its state
// is part of the box block and the search box keeps the keyboard. UI thread
// only, on the current window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/searchbox/searchbox.h"
#include "app/ui/render/render_ops.h"

struct ZemPluginDim;

// What a row is and what accepting it does.
enum ZemCandidateKind : int32_t {
  kZemCandTitle = 0,        // group title (not selectable)
  kZemCandDim = 1,          // a dimension for the typed "@" token
  kZemCandNamedMode = 2,    // a custom or plug-in search mode
  kZemCandWindowMode = 3,   // one of the five window search modes
  kZemCandValue = 4,        // a value for the served capsule
  kZemCandMatchMode = 5,
  kZemCandSwitchDim = 6,    // another dimension for the capsule
  kZemCandNote = 7,         // a note line (not selectable)
  kZemCandMatchTarget = 8,
  kZemCandStatSort = 9,
};

struct ZemCandidate {
  int32_t kind = 0;
  int32_t id = 0;
  std::wstring label;
  std::wstring insertion;
  std::wstring hint;
  std::wstring insertionTail;
  std::vector<std::wstring> terms;  // matched parts, drawn highlighted
  bool typed = true;
  bool removable = false;
  int32_t argument = -1;
  bool checked = false;
};

// ---- Value lists ----
std::vector<ZemValueRow> ZemCandidatesBuild(int32_t dim);
// A plug-in dimension's rows: the declared ones, else the plug-in's answer
// to a candidate request (one slot for the process, kept 500 ms).
std::vector<ZemValueRow> ZemPluginCandidatesParse(const ZemPluginDim& dim);
void ZemPluginCandidatesForgetForTests();

// ---- Scoring and the list ----
// The matcher's score of query in text (-1 no match, 0 for an empty query).
float ZemFuzzyScore(const std::wstring& text, const std::wstring& query, std::vector<std::wstring>* terms);
float ZemDimMatchScore(const ZemDimInfo& info, const std::wstring& query, std::vector<std::wstring>* terms);
std::vector<int32_t> ZemAllDimIds();
std::wstring ZemDimTitleColon(int32_t dim);
bool ZemChainHasDim(int32_t dim);
// dim 0: the "@" list for query; else that dimension's values for capsule
// (an index of the current chain, or -1). wide adds the option rows.
std::vector<ZemCandidate> ZemSuggestBuild(const std::wstring& query, int32_t dim, int32_t capsule, bool wide);
// Matcher calls since the counter was last reset.
uint64_t ZemSuggestMatcherCalls();
void ZemSuggestMatcherCallsReset();

// ---- The dropdown ----
struct ZemSuggestState {
  bool open = false;
  int32_t selected = -1;
  std::wstring query;
  int32_t replaceStart = -1;
  int32_t replaceLength = 0;
  int32_t valueListCapsule = -1;
  bool valueListRequest = false;
  std::vector<ZemCandidate> rows;
  std::vector<ZemRect> rowRects;  // visible rows of the last paint
  ZemRect listRect{0, 0, 0, 0};
  int32_t hover = -1;
  int32_t pressed = -1;
  bool pressedDelete = false;
  int32_t pressX = 0, pressY = 0;
  uint32_t pressTime = 0;
  int32_t moveX = 0, moveY = 0;
  bool moveRecorded = false;
  int32_t firstVisible = 0;
  bool thumbDrag = false;
  float grabOffset = 0;
  bool overThumb = false;
};
// The current window's state, or null.
ZemSuggestState* ZemSuggestCur();

void ZemSuggestRefresh(const std::wstring& text);
void ZemSuggestClose();
bool ZemSuggestKey(unsigned vk);
int32_t ZemSuggestCapsuleIndex();
// Opens the complete value list of a capsule (its list arrow).
void ZemSuggestOpenValueList(int32_t capsule);
int32_t ZemFindAtToken(const std::wstring& text);
std::vector<ZemCandidate> ZemSuggestBuildFiltered(const std::wstring& query, int32_t dim, int32_t capsule,
                                                  const std::wstring& text, bool wide);
void ZemSuggestAccept(int32_t row);

bool ZemSuggestRowSelectable(int32_t row);
int32_t ZemSuggestFindSelectable(int32_t start, int32_t step, int32_t count);
int32_t ZemSuggestFindSelectableWrap(int32_t start, int32_t step, int32_t count);
void ZemSuggestEnsureVisible(int32_t row);

// Mouse, client pixels.
bool ZemSuggestMouseDown(int x, int y);
bool ZemSuggestMouseUp(int x, int y);
bool ZemSuggestMouseMove(int x, int y);
bool ZemSuggestClick(int x, int y);
// The wheel over the open list (3 rows a notch); true when taken.
bool ZemSuggestWheel(int x, int y, int delta);
int32_t ZemSuggestRowAt(int x, int y);
ZemRect ZemSuggestDeleteRect(const ZemRect& row);
int32_t ZemSuggestDeleteAt(int x, int y);

// Painting on the current window; the list geometry is computed here too.
// The search-mode dialog, when open, is painted above the list.
void ZemSuggestPaint();
bool ZemSuggestScrollbar(float* thumbTop, float* thumbHeight, int32_t* maxScroll);
void ZemDrawMatchedText(ZemRenderTarget* target, const std::wstring& text, const std::vector<std::wstring>& terms,
                        const ZemRect& rect, ZemTextFormat* format, ZemBrush* base, ZemBrush* term);

// Seams: the tick count (ms) and the system double-click time and rectangle.
struct ZemSuggestSystem {
  uint32_t (*ticks)() = nullptr;
  uint32_t (*doubleClickTime)() = nullptr;
  void (*doubleClickSize)(int* cx, int* cy) = nullptr;
};
void ZemSetSuggestSystemForTests(const ZemSuggestSystem& system);
uint32_t ZemSuggestTicks();
