// A tag a plug-in hosts in the search box (from its manifest): its names,
// its value rows and how its values are asked for. The box makes a plug-in
// dimension of each.
#pragma once
#include <string>
#include <vector>

struct ZemHostedTagRow {
  bool separator = false;
  std::wstring value, display, hint;
};
struct ZemHostedTag {
  std::wstring id;
  std::wstring label;
  std::vector<std::wstring> aliases;  // the label first, at most 16
  bool inputBox = true;
  std::wstring defaultValue;
  std::vector<ZemHostedTagRow> rows;  // at most 64
  bool history = true;
  bool cache = true;
  std::string dependsField;  // UTF-8
  std::vector<std::wstring> equivalents;  // at most 16
  std::wstring owner;
};
