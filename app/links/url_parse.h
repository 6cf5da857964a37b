// The tolvar:// link parser: one link text becomes one ZemUrlCommand and
// nothing else (no window, configuration or engine is touched). Links come
// from outside the program, so every reader is lenient and bounded: the whole
// link is at most 32768 bytes of UTF-8, text fields are cut to fixed lengths,
// and only ms=, scope= and cfg= report their failures, in unreadParams.
// Also the small text helpers of the link layer and the run= refusal test.
// Pure code: no <windows.h>.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/searchbox/modes/chain_step.h"


struct ZemUrlScopeEntry {
  std::wstring path;
  bool recursive = true;
};

struct ZemUrlCommand {
  std::wstring action;  // "new", "focus", "search", "close" or "run"
  std::wstring query;
  int32_t mode = -1;
  std::wstring modeName;
  std::wstring view;
  std::wstring skin;
  int32_t zoom = -1;
  int32_t preview = -1;
  int32_t save = 0;
  int32_t quickLaunch = 0;
  std::vector<ZemUrlScopeEntry> scope;
  std::wstring addMode;
  std::wstring addModeDesc;
  std::wstring addModeType;
  std::wstring addModeTemplate;
  bool addModePrivate = false;
  int32_t posX = INT32_MIN, posY = INT32_MIN;
  int32_t width = -1, height = -1;
  std::wstring windowName;
  std::wstring sortField;
  int32_t sortOrder = -1;  // 1 ascending, 0 descending
  std::string cfgJson;     // UTF-8 JSON object text
  std::vector<std::wstring> filters;
  std::wstring runPath;
  std::wstring revealPath;
  std::wstring propsPath;
  std::wstring settingsPage;
  std::wstring delMode;
  bool clearTags = false;
  int32_t hotkeyState = 0;  // 0 not given, 1 set, 2 clear, 3 unreadable
  int32_t hotkeyModifiers = 0;  // 1 Alt, 2 Ctrl, 4 Shift, 8 Win
  int32_t hotkeyKey = 0;        // virtual-key code
  std::wstring hotkeyText;
  std::vector<ZemChainStep> chain;
  int32_t pinyinFull = -1, pinyinInitial = -1, pinyinExact = -1, wildStar = -1, wildQ = -1,
          fullWidth = -1, caseSensitive = -1, emptyAll = -1;
  int32_t homophone = -1;
  int32_t simpTrad = -1, engAbbrev = -1;
  uint32_t forceBits = 0;
  bool forceAll = false;
  std::wstring unknownForce;   // ", " between items
  std::wstring unreadParams;   // " · " between notes
};

struct ZemUrlKeyName {
  const char* name;
  int32_t code;
};
struct ZemUrlForceItem {
  const char* name;
  uint32_t bit;
};

// The tables, in order.
extern const ZemUrlKeyName ZemUrlKeyNames[];
extern const size_t ZemUrlKeyNameCount;
extern const ZemUrlForceItem ZemUrlForceItems[];
extern const size_t ZemUrlForceItemCount;
extern const char* const ZemUrlRefusedExts[];
extern const size_t ZemUrlRefusedExtCount;

// At most this many bytes of UTF-8 in a link.
constexpr size_t kZemUrlMaxBytes = 32768;
// unreadParams and unknownForce keep at most this many entries.
constexpr int kZemUrlMaxNotes = 16;

// False when the text is no tolvar:// link or is too long; `out` holds the
// defaults on entry and only the fields whose keys were met change.
bool ZemUrlParse(const std::wstring& link, ZemUrlCommand& out);

std::string ZemUrlPercentDecode(const std::string& utf8);
// Keeps A-Z a-z 0-9 - . _ ~ of the UTF-8 form; every other byte becomes %XX.
std::wstring ZemUrlPercentEncode(const std::wstring& text);
// 1 for "1"/"true", 0 for "0"/"false", -1 otherwise (case matters).
int32_t ZemUrlTruthy(const std::wstring& text);
// Drops U+0000..U+001F and U+007F, then keeps at most maxChars characters.
std::wstring ZemStripControls(const std::wstring& text, size_t maxChars);
// An absolute drive or UNC path of 1..4000 characters without * or ?, with
// backslashes; empty otherwise.
std::wstring ZemUrlPathValue(const std::wstring& text);
// Whether run= must refuse the path outright (types that run code).
bool ZemUrlRunRefused(const std::wstring& path);

// The value readers of ZemUrlParse. A failing reader returns false and sets
// the reason (empty when there is nothing to say).
bool ZemUrlChainParse(const std::string& utf8, std::vector<ZemChainStep>& steps, std::wstring& reason);
bool ZemUrlScopeParse(const std::string& utf8, std::vector<ZemUrlScopeEntry>& entries,
                      std::wstring& reason);
// Fills state, modifiers and key of the command from the hot-key text.
void ZemUrlHotkeyParse(const std::wstring& text, ZemUrlCommand& out);
// Virtual-key code of a lower-case key token; 0 when it names no key.
int32_t ZemUrlKeyByName(const std::wstring& token);
void ZemUrlForceParse(const std::wstring& value, ZemUrlCommand& out);

// The quick window's link for a folder at the screen's DPI (the Explorer verb's).
std::wstring ZemDirLinkBuild(const std::string& folderUtf8, int dpi);

// Portable UTF-8 <-> UTF-16; what cannot be read becomes U+FFFD.
std::wstring ZemUrlUtf8ToWide(const std::string& utf8);
std::string ZemUrlWideToUtf8(const std::wstring& wide);
