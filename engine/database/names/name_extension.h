// The Ext of a name, the one rule every reader follows: the bytes after the
// last dot; none without a dot or when a dot ends the name. A folder has no
// Ext; callers that know the row decide that. (The SQL engine's scans read
// it from a stored name's last 8 bytes and agree with this.)
#pragma once
#include <string_view>

namespace rg_Zemlok_ShuJuKu {

inline std::string_view NameExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
  return name.substr(dot + 1);
}

}  // namespace rg_Zemlok_ShuJuKu
