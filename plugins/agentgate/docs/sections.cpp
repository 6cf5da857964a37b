// Reading a long Markdown document one "## " section at a time, and the
// engine's own texts (guides and the filter table).
#include <vector>

#include "plugins/agentgate/core/core.h"
#include "plugins/agentgate/docs/docs.h"

namespace agentgate {
namespace {

struct Section {
  std::string title;
  size_t begin;
  size_t end;
};

std::vector<Section> SectionsOf(const std::string& text) {
  std::vector<Section> list;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    size_t next = eol == std::string::npos ? text.size() : eol + 1;
    if (text.compare(pos, 3, "## ") == 0) {
      size_t stop = eol == std::string::npos ? text.size() : eol;
      std::string title = text.substr(pos + 3, stop - pos - 3);
      while (!title.empty() && (title.back() == '\r' || title.back() == ' ' || title.back() == '\t')) title.pop_back();
      if (!list.empty()) list.back().end = pos;
      list.push_back({title, pos, text.size()});
    }
    pos = next;
  }
  return list;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

std::string PickDocSection(const std::string& text, const std::string& section, std::string* err) {
  if (section.empty()) return text;
  std::vector<Section> list = SectionsOf(text);
  if (list.empty()) {
    if (err) *err = "这份说明没有 ## 小节, 不能按 section 取; 不给 section 就读全文";
    return std::string();
  }
  std::string key = Lower(section);
  if (key == "toc") {
    std::string out = "# 说明小节目录\n\n用 `?section=<序号>` 或 `?section=<标题>` 只读一节。\n\n";
    for (size_t i = 0; i < list.size(); ++i) {
      out += std::to_string(i + 1) + ". " + list[i].title + " (" + std::to_string(list[i].end - list[i].begin) +
             " 字节)\n";
    }
    return out;
  }
  const Section* picked = nullptr;
  bool digits = true;
  for (char c : key) digits = digits && c >= '0' && c <= '9';
  if (digits) {
    size_t number = 0;
    for (char c : key) {
      number = number * 10 + static_cast<size_t>(c - '0');
      if (number > 100000) {
        number = 100000;
        break;
      }
    }
    if (number >= 1 && number <= list.size()) picked = &list[number - 1];
  } else {
    for (const Section& s : list) {
      if (!picked && Lower(s.title) == key) picked = &s;
    }
    for (const Section& s : list) {
      if (!picked && Lower(s.title).find(key) != std::string::npos) picked = &s;
    }
  }
  if (!picked) {
    if (err) {
      std::string names;
      for (size_t i = 0; i < list.size(); ++i) {
        names += (i ? ", " : "") + std::to_string(i + 1) + "=" + list[i].title;
      }
      *err = "没有这个小节: " + section + " (可用: " + names + ")";
    }
    return std::string();
  }
  return text.substr(picked->begin, picked->end - picked->begin);
}

std::string EngineGuideText(int number) {
  const char* t = zem_Query_GetPrompt(number);
  return t ? std::string(t) : std::string();
}

std::string EngineFilterJson() {
  zem_engine* e = Engine();
  if (!e) return std::string();
  const char* t = zem_filter_GetFilterJSON(e);
  return t ? std::string(t) : std::string();
}

}  // namespace agentgate
