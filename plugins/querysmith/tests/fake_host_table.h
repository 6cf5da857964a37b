// A host table in the test process: every call the plug-in makes is kept,
// SetSearchText answers from a list, settings.get and the theme from texts.
#pragma once
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "sdk/zemplugin.h"

namespace querysmith::testing {

// Supplies a host function table whose slots write to one shared record and take their replies
// from it. The slots are lambdas without captures, as plain function pointers require, so Record()
// is their only way to reach a test's data. Replies are looked up at call time, which lets a test
// change the settings or theme after the table is made.
struct HostRecord {
  std::vector<std::string> calls;  // slot names in order
  std::deque<int32_t> searchTextAnswers;
  struct SearchText {
    ZemWindowToken window;
    std::string text, mode;
    int32_t run;
  };
  std::vector<SearchText> searchTexts;
  std::string settings = "{\"窗口名称\":\"主窗口\",\"语言\":\"zh\"}";
  std::string theme;  // empty: ThemeJson answers 0
  std::vector<ZemWindowToken> themeTokens;
  std::vector<std::string> toasts;
  std::vector<void*> activated;
  int32_t subscribedMask = 0;
};

// A static inside an inline function is one object for the whole program, so the table and the
// tests see the same record.
inline HostRecord& Record() {
  static HostRecord r;
  return r;
}

// Returns the full length even when the text is cut: 10 bytes into a buffer of 4 copy 3 and a NUL,
// and answer 10. A null buffer or a length of 0 only measures.
inline int32_t CopyReply(const std::string& text, char* buf, int32_t len) {
  const int32_t n = static_cast<int32_t>(text.size());
  if (buf && len > 0) {
    const int32_t c = n < len - 1 ? n : len - 1;
    memcpy(buf, text.data(), static_cast<size_t>(c));
    buf[c] = '\0';
  }
  return n;
}

inline ZemHostApi MakeHostTable() {
  // Slots not assigned below stay null.
  ZemHostApi api{};
  api.abi = 4;
  api.size = sizeof(ZemHostApi);
  api.SetSearchText = [](ZemPluginHandle*, ZemWindowToken w, const char* text, const char* mode, int32_t run) {
    HostRecord& r = Record();
    r.calls.push_back("SetSearchText");
    // Null becomes empty text, since a std::string must not be built from a null pointer.
    r.searchTexts.push_back({w, text ? text : "", mode ? mode : "", run});
    if (r.searchTextAnswers.empty()) return 0;
    const int32_t a = r.searchTextAnswers.front();
    r.searchTextAnswers.pop_front();
    return a;
  };
  api.ShowToast = [](ZemPluginHandle*, ZemWindowToken, const char* text, uint32_t) {
    Record().calls.push_back("ShowToast");
    Record().toasts.push_back(text ? text : "");
    return 0;
  };
  api.ActivateWindow = [](ZemPluginHandle*, void* hwnd) {
    Record().calls.push_back("ActivateWindow");
    Record().activated.push_back(hwnd);
    return 0;
  };
  api.ThemeJson = [](ZemPluginHandle*, char* buf, int32_t len) {
    Record().calls.push_back("ThemeJson");
    return Record().theme.empty() ? 0 : CopyReply(Record().theme, buf, len);
  };
  api.ThemeJsonOf = [](ZemPluginHandle*, ZemWindowToken w, char* buf, int32_t len) {
    Record().calls.push_back("ThemeJsonOf");
    Record().themeTokens.push_back(w);
    return Record().theme.empty() ? 0 : CopyReply(Record().theme, buf, len);
  };
  api.SubscribeEvents = [](ZemPluginHandle*, int32_t mask) {
    Record().calls.push_back("SubscribeEvents");
    Record().subscribedMask = mask;
    return 0;
  };
  api.Log = [](ZemPluginHandle*, int32_t, const char*) { Record().calls.push_back("Log"); };
  // The return type is spelled out because nullptr and void* would not deduce to one type.
  api.GetExtensionApi = [](ZemPluginHandle*, const char* name) -> void* {
    if (!name || strcmp(name, "settings.get") != 0) return nullptr;
    // Settings reads are not added to calls, so exact comparisons of that list need not allow for
    // them. The typed variable turns the lambda into a function pointer, which the cast below
    // needs.
    ZemExt_SettingsGet_Fn f = [](ZemPluginHandle*, ZemWindowToken, char* buf, int32_t len) {
      return CopyReply(Record().settings, buf, len);
    };
    return reinterpret_cast<void*>(f);
  };
  return api;
}

}  // namespace querysmith::testing
