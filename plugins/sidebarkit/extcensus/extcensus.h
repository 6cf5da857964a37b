// extcensus: the file-type counts of the last finished search as the sidebar
// group "文件类型"; a click toggles the category in the window's 分类
// capsule. The counting rules and texts here; the worker, its hand-over and
// the exports in plugin_win32.cpp.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TypeStatEntry {
  int32_t position = 0;
  std::string name;  // UTF-8, never empty
  int64_t count = 0;
};

// Object elements of the statistics array (0 for anything but an array);
// the categories into out, the 全部 entry's count into uncategorised.
int ParseCategoryCounts(const std::string& stats, std::vector<TypeStatEntry>* out, int64_t* uncategorised);
// The filter table's categories at count 0.
void ParseFilterCategories(const std::string& table, std::vector<TypeStatEntry>* out);
// Category names of a JSON string or array, 全部 left out.
std::vector<std::string> ParseCategoryList(const std::string& text);
// 类型数上限 of the configuration: 5..64, else 30.
int CategoryLimit(const std::string& config);
// A category name a command may carry.
bool IsAcceptedCategory(const std::string& name);

// What one result gives to show: its count, statistics and selected-filter
// texts, the filter table when asked, the remembered capsule values and the
// configuration. The group text; empty when nothing is to be published.
struct CategorySource {
  int64_t resultCount = 0;
  std::string stats, selected, config;
  std::vector<std::string> remembered;
  std::function<std::string()> filterTable;
};
std::string CategoryGroupJson(const CategorySource& source);
