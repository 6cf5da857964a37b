// A recording platform and view for the builder model: every host call is
// kept with its texts, answers come from lists.
#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "plugins/querysmith/model/model.h"

namespace querysmith::testing {

struct SearchTextCall {
  ZemWindowToken window;
  std::string text;
  std::string mode;
  int32_t run;
};

class FakePlatform : public BuilderPlatform {
 public:
  std::string filterJson;
  bool hostPresent = true;
  std::deque<int32_t> searchTextAnswers;  // in order; 0 once they run out
  std::vector<SearchTextCall> searchTextCalls;
  bool settingsPresent = true;
  std::string settingsReply;  // the whole reply of settings.get
  int32_t settingsAnswer = 1;  // <= 0: answered instead of the reply
  std::vector<int32_t> settingsLengths;
  bool clipboardOpens = true;
  std::vector<std::wstring> clipboard;
  uint16_t uiLanguage = 0x0409;
  std::map<int, std::string> tables;
  std::vector<int> tablesLoaded;

  std::string FilterListJson() override { return filterJson; }
  bool HasHost() override { return hostPresent; }
  int32_t SetSearchText(ZemWindowToken window, const std::string& text, const char* mode, int32_t run) override {
    searchTextCalls.push_back({window, text, mode ? mode : "", run});
    if (searchTextAnswers.empty()) return 0;
    int32_t r = searchTextAnswers.front();
    searchTextAnswers.pop_front();
    return r;
  }
  bool HasSettingsGet() override { return settingsPresent; }
  // The host's reply rule: a null buffer asks for the length; a short buffer
  // gets the reply cut (NUL-terminated) and the full length back.
  int32_t SettingsGet(ZemWindowToken, char* buf, int32_t len) override {
    settingsLengths.push_back(len);
    if (settingsAnswer <= 0) return settingsAnswer;
    const int32_t n = static_cast<int32_t>(settingsReply.size());
    if (buf && len > 0) {
      const int32_t copy = n < len - 1 ? n : len - 1;
      settingsReply.copy(buf, static_cast<size_t>(copy));
      buf[copy] = '\0';
    }
    return n;
  }
  bool WriteClipboard(const std::wstring& text) override {
    if (!clipboardOpens) return false;
    clipboard.push_back(text);
    return true;
  }
  // The window's search: its fingerprint, and what the next outcome reads
  // give (-1 until the list runs out, then `outcome`).
  int32_t fingerprint = -1;
  std::deque<int32_t> pendingOutcomes;
  int32_t outcome = -1;
  std::string outcomeMessage;
  std::vector<int32_t> outcomeSince;
  int32_t SearchFingerprint(ZemWindowToken) override { return fingerprint; }
  int32_t SearchOutcome(ZemWindowToken, int32_t since, std::string* message) override {
    outcomeSince.push_back(since);
    if (!pendingOutcomes.empty()) {
      const int32_t r = pendingOutcomes.front();
      pendingOutcomes.pop_front();
      return r;
    }
    if (outcome == 1) *message = outcomeMessage;
    return outcome;
  }
  uint16_t UserUiLanguage() override { return uiLanguage; }
  std::string LoadStringTable(int id) override {
    tablesLoaded.push_back(id);
    auto it = tables.find(id);
    return it == tables.end() ? std::string() : it->second;
  }
};

class FakeView : public BuilderView {
 public:
  int repaints = 0;
  int resets = 0;
  void Repaint() override { ++repaints; }
  void ResetInteraction() override { ++resets; }
};

// The engine's default filter table, as zem_filter_GetFilterJSON gives it.
inline const char* DefaultFilterJson() {
  return "[{\"名称\":\"全部\",\"类型\":0,\"后缀\":\"\"},{\"名称\":\"文件夹\",\"类型\":255,\"后缀\":\"\"},"
         "{\"名称\":\"快捷方式\",\"类型\":100,\"后缀\":\"LNK\"},{\"名称\":\"程序\",\"类型\":99,\"后缀\":\"EXE\"},"
         "{\"名称\":\"音频\",\"类型\":98,\"后缀\":\"MP3\"},{\"名称\":\"视频\",\"类型\":97,\"后缀\":\"MP4\"},"
         "{\"名称\":\"图片\",\"类型\":96,\"后缀\":\"PNG\"},{\"名称\":\"文档\",\"类型\":80,\"后缀\":\"txt\"},"
         "{\"名称\":\"办公\",\"类型\":79,\"后缀\":\"doc\"},{\"名称\":\"压缩包\",\"类型\":60,\"后缀\":\"ZIP\"}]";
}

}  // namespace querysmith::testing
