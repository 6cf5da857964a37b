// The manifest reader: lenient past the name check (wrong types, unknown
// kinds and values beyond the limits are skipped, clamped or cut), strict
// about the five failures it reports.
#include "app/pluginhost/manifest.h"

#include <cmath>
#include <cstdio>

#include "app/config/settings_files.h"
#include "app/base/program_utils.h"

using picojson::array;
using picojson::object;
using picojson::value;

namespace {

const array* ArrayOf(const object& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->second.is<array>() ? &it->second.get<array>() : nullptr;
}

wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualsIgnoreCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::wstring TrimBlanks(const std::wstring& s) { return ZemBetween(s, L" \t\r\n"); }

bool StartsWithIgnoreCase(const std::wstring& s, const wchar_t* prefix) {
  size_t n = wcslen(prefix);
  return s.size() >= n && EqualsIgnoreCase(s.substr(0, n), prefix);
}

// A flag read as scalar text: missing or "1" is true.
bool FlagDefaultTrue(const object& obj, const char* key) {
  std::wstring t = ZemJsonGetScalarText(obj, key);
  return t.empty() || t == L"1";
}

std::wstring Cut(const std::wstring& s, size_t units) { return s.size() > units ? s.substr(0, units) : s; }

void ReadStatusItems(const value& v, std::vector<ZemPluginStatusItem>* out) {
  out->clear();
  if (!v.is<array>()) return;
  for (const value& e : v.get<array>()) {
    if (!e.is<object>()) continue;
    const object& o = e.get<object>();
    ZemPluginStatusItem item;
    item.id = ZemJsonGetWString(o, "标识");
    item.text = ZemJsonGetWString(o, "文字");
    if (item.id.empty() || item.text.empty()) continue;
    item.tip = ZemJsonGetWString(o, "提示");
    item.order = ZemJsonGetInt(o, "顺序", 0);
    out->push_back(std::move(item));
  }
}

void ReadModes(const value& v, std::vector<ZemPluginMode>* out) {
  out->clear();
  if (!v.is<array>()) return;
  for (const value& e : v.get<array>()) {
    if (!e.is<object>()) continue;
    const object& o = e.get<object>();
    ZemPluginMode m;
    m.id = ZemJsonGetWString(o, "标识");
    m.name = ZemJsonGetWString(o, "名称");
    if (m.id.empty() || m.name.empty()) continue;
    m.description = ZemJsonGetWString(o, "简介");
    m.kind = ZemJsonGetWString(o, "类型");
    auto t = o.find("模板");
    if (t != o.end() && t->second.is<std::string>()) m.templ = t->second.get<std::string>();
    out->push_back(std::move(m));
  }
}

void ReadHostedTags(const value& v, std::vector<ZemHostedTag>* out) {
  out->clear();
  if (!v.is<array>()) return;
  for (const value& e : v.get<array>()) {
    if (out->size() >= kZemMaxHostedTags) break;
    if (!e.is<object>()) continue;
    const object& o = e.get<object>();
    ZemHostedTag tag;
    tag.label = ZemJsonGetWString(o, "标签");
    if (tag.label.empty()) continue;
    tag.id = ZemJsonGetWString(o, "标识");
    if (tag.id.empty()) tag.id = tag.label;
    tag.aliases.push_back(tag.label);
    auto al = o.find("别名");
    if (al != o.end()) {
      std::vector<std::wstring> aliases;
      ZemJsonStringList(al->second, false, &aliases);
      for (const std::wstring& a : aliases) {
        if (tag.aliases.size() >= 16) break;
        bool seen = false;
        for (const std::wstring& have : tag.aliases) seen = seen || EqualsIgnoreCase(have, a);
        if (!seen) tag.aliases.push_back(a);
      }
    }
    tag.inputBox = FlagDefaultTrue(o, "输入框");
    tag.history = FlagDefaultTrue(o, "历史输入");
    tag.cache = FlagDefaultTrue(o, "缓存数据");
    tag.defaultValue = ZemJsonGetScalarText(o, "默认值");
    tag.dependsField = ZemWideToUtf8(ZemJsonGetScalarText(o, "依赖字段"));
    auto eq = o.find("等价档");
    if (eq != o.end()) {
      ZemJsonStringList(eq->second, false, &tag.equivalents);
      if (tag.equivalents.size() > 16) tag.equivalents.resize(16);
    }
    if (const array* inputs = ArrayOf(o, "可选输入")) {
      for (const value& in : *inputs) {
        if (tag.rows.size() >= 64) break;
        if (!in.is<object>()) continue;
        const object& io = in.get<object>();
        ZemHostedTagRow row;
        row.separator = ZemJsonGetWString(io, "类型") == L"分割线";
        row.value = ZemJsonGetScalarText(io, "值");
        row.display = ZemJsonGetScalarText(io, "显示");
        row.hint = ZemJsonGetScalarText(io, "提示");
        if (row.separator || !row.value.empty()) tag.rows.push_back(std::move(row));
      }
    }
    out->push_back(std::move(tag));
  }
}

int32_t KindOf(const std::wstring& text) {
  static const wchar_t* const kNames[] = {L"分组", L"开关", L"下拉", L"分段", L"整数", L"滑条",
                                          L"文本", L"多行", L"路径", L"密钥", L"信息", L"按钮"};
  for (int32_t i = 0; i < 12; ++i) {
    if (text == kNames[i]) return i;
  }
  return -1;
}

bool LinkAllowed(const std::wstring& text, const std::wstring& url) {
  if (text.empty() || url.size() > 2048) return false;
  for (const wchar_t* prefix : {L"http://", L"https://", L"tolvar://"}) {
    if (StartsWithIgnoreCase(url, prefix) && url.size() > wcslen(prefix)) return true;
  }
  return false;
}

int32_t LengthOrDefault(const object& o, int32_t limit) {
  int32_t n = ZemJsonGetInt(o, "最长", limit);
  return n < 1 || n > limit ? limit : n;
}

}  // namespace

std::wstring ZemJsonGetWString(const object& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->second.is<std::string>()) return {};
  return ZemUtf8ToWide(it->second.get<std::string>());
}

std::wstring ZemJsonGetScalarText(const object& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? std::wstring() : ZemJsonValueText(it->second);
}

std::wstring ZemJsonValueText(const value& v) {
  if (v.is<std::string>()) return ZemUtf8ToWide(v.get<std::string>());
  if (v.is<bool>()) return v.get<bool>() ? L"1" : L"0";
  if (v.is<double>()) {
    double d = v.get<double>();
    wchar_t buf[400];
    // Integral values inside the 64-bit range print as integers; larger ones
    // (1e300) in the fixed form like any other number.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
      return std::to_wstring(static_cast<long long>(d));
    }
    swprintf(buf, 400, L"%f", d);
    return buf;
  }
  return {};
}

void ZemJsonStringList(const value& v, bool extensionForm, std::vector<std::wstring>* out) {
  out->clear();
  if (!v.is<array>()) return;
  for (const value& e : v.get<array>()) {
    if (!e.is<std::string>()) continue;
    std::wstring s = ZemUtf8ToWide(e.get<std::string>());
    if (extensionForm) {
      for (wchar_t& c : s) c = AsciiLower(c);
      if (!s.empty() && s[0] == L'*') s.erase(0, 1);
      if (!s.empty() && s[0] == L'.') s.erase(0, 1);
    }
    if (!s.empty()) out->push_back(std::move(s));
  }
}

uint32_t ZemPluginCapsParse(const value& v) {
  static const char* const kWords[] = {"fileContextMenu", "searchBoxMenu", "searchModes", "hostedSearch",
                                       "searchInputIntercept", "statusBar", "events", "preview",
                                       "batchRename", "preview-panel", "sidebar", "tagMenu", "urlCommand"};
  uint32_t bits = 0;
  if (!v.is<array>()) return 0;
  for (const value& e : v.get<array>()) {
    if (!e.is<std::string>()) continue;
    for (int i = 0; i < 13; ++i) {
      if (e.get<std::string>() == kWords[i]) bits |= 1u << i;
    }
  }
  return bits;
}

void ZemPluginMenuItemsRead(const value& v, bool withTargets, std::vector<ZemPluginMenuItem>* out) {
  out->clear();
  if (!v.is<array>()) return;
  for (const value& e : v.get<array>()) {
    if (!e.is<object>()) continue;
    const object& o = e.get<object>();
    ZemPluginMenuItem item;
    item.id = ZemJsonGetWString(o, "标识");
    item.label = ZemJsonGetWString(o, "文字");
    if (item.id.empty() || item.label.empty()) continue;
    item.order = ZemJsonGetInt(o, "顺序", 0);
    if (withTargets) {
      std::wstring when = ZemJsonGetWString(o, "时机");
      item.when = when == L"file" ? 1 : when == L"dir" ? 2 : when == L"drive" ? 3 : 0;
      auto ext = o.find("扩展名");
      if (ext != o.end()) ZemJsonStringList(ext->second, true, &item.extensions);
    }
    out->push_back(std::move(item));
  }
}

void ZemSidebarGroupsRead(const value& v, std::vector<ZemSidebarGroup>* out) {
  out->clear();
  if (!v.is<array>()) return;
  for (const value& e : v.get<array>()) {
    if (out->size() >= kZemMaxSidebarGroups) break;
    if (!e.is<object>()) continue;
    const object& o = e.get<object>();
    ZemSidebarGroup group;
    group.id = ZemJsonGetWString(o, "标识");
    group.title = ZemJsonGetWString(o, "分组");
    if (const array* items = ArrayOf(o, "项")) {
      for (const value& ie : *items) {
        if (group.items.size() >= kZemMaxSidebarItems) break;
        if (!ie.is<object>()) continue;
        const object& io = ie.get<object>();
        ZemSidebarItem item;
        item.title = ZemJsonGetWString(io, "标题");
        if (item.title.empty()) continue;
        item.id = ZemJsonGetWString(io, "标识");
        if (item.id.empty()) item.id = item.title;
        item.glyph = Cut(ZemJsonGetWString(io, "图标"), 8);
        item.glyphColor = ZemJsonGetWString(io, "图标色");
        item.iconPath = ZemJsonGetWString(io, "图标路径");
        item.iconFile = ZemJsonGetWString(io, "图标文件");
        item.badge = Cut(ZemJsonGetWString(io, "徽标"), 24);
        auto cap = io.find("容量");
        if (cap != io.end() && cap->second.is<double>()) {
          double d = cap->second.get<double>();
          item.capacity = d > 100 ? 100 : d < 0 ? -1 : static_cast<int32_t>(d);
        }
        item.capacityColor = ZemJsonGetWString(io, "容量色");
        item.selected = ZemJsonGetScalarText(io, "选中") == L"1";
        group.items.push_back(std::move(item));
      }
    }
    out->push_back(std::move(group));
  }
}

void ZemPluginConfigSchemaRead(const value& v, std::vector<ZemPluginConfigEntry>* out) {
  out->clear();
  if (!v.is<array>()) return;
  for (const value& e : v.get<array>()) {
    if (out->size() >= kZemMaxConfigEntries) break;
    if (!e.is<object>()) continue;
    const object& o = e.get<object>();
    ZemPluginConfigEntry c;
    c.kind = KindOf(ZemJsonGetWString(o, "类型"));
    if (c.kind < 0) continue;
    c.name = ZemJsonGetWString(o, "名称");
    c.description = ZemJsonGetWString(o, "说明");
    c.key = TrimBlanks(ZemJsonGetWString(o, "键"));
    c.linkText = ZemJsonGetWString(o, "链接文字");
    c.linkUrl = TrimBlanks(ZemJsonGetWString(o, "链接地址"));
    if (!LinkAllowed(c.linkText, c.linkUrl)) {
      c.linkText.clear();
      c.linkUrl.clear();
    }
    if (c.name.empty()) continue;
    if (c.kind == kZemCfgButton) {
      c.buttonId = ZemJsonGetWString(o, "标识");
      if (c.buttonId.empty()) continue;
      c.defaultValue = ZemJsonGetScalarText(o, "默认");
      out->push_back(std::move(c));
      continue;
    }
    if (c.kind == kZemCfgGroup || c.kind == kZemCfgInfo) {
      c.defaultValue = ZemJsonGetScalarText(o, "默认");
      out->push_back(std::move(c));
      continue;
    }
    if (c.key.empty()) continue;
    bool duplicate = false;
    for (const ZemPluginConfigEntry& kept : *out) duplicate = duplicate || kept.key == c.key;
    if (duplicate) continue;
    switch (c.kind) {
      case kZemCfgSwitch:
        c.defaultValue = ZemJsonGetScalarText(o, "默认");
        break;
      case kZemCfgInteger:
      case kZemCfgSlider:
        c.minimum = ZemJsonGetInt(o, "最小", 0);
        c.maximum = ZemJsonGetInt(o, "最大", 100);
        if (c.maximum < c.minimum) c.maximum = c.minimum;
        if (c.kind == kZemCfgSlider) {
          c.step = ZemJsonGetInt(o, "步进", 1);
          if (c.step < 1) c.step = 1;
        }
        c.defaultValue = ZemJsonGetScalarText(o, "默认");
        if (c.defaultValue.empty()) c.defaultValue = std::to_wstring(c.minimum);
        break;
      case kZemCfgText:
      case kZemCfgPath:
      case kZemCfgSecret:
        c.maxLength = LengthOrDefault(o, 4000);
        c.defaultValue = ZemJsonGetScalarText(o, "默认");
        break;
      case kZemCfgMultiLine: {
        c.maxLength = LengthOrDefault(o, 20000);
        int32_t rows = ZemJsonGetInt(o, "行数", 4);
        c.rows = rows < 2 ? 2 : rows > 12 ? 12 : rows;
        c.defaultValue = ZemJsonGetScalarText(o, "默认");
        break;
      }
      case kZemCfgDropDown:
      case kZemCfgSegmented: {
        size_t limit = c.kind == kZemCfgDropDown ? 64 : 6;
        if (const array* options = ArrayOf(o, "选项")) {
          for (const value& op : *options) {
            if (c.options.size() >= limit) break;
            ZemWStrPair pair;
            if (op.is<object>()) {
              pair.first = ZemJsonGetWString(op.get<object>(), "值");
              pair.second = ZemJsonGetWString(op.get<object>(), "标签");
            } else if (op.is<std::string>()) {
              pair.first = pair.second = ZemUtf8ToWide(op.get<std::string>());
            } else {
              continue;
            }
            if (pair.first.empty()) continue;
            if (pair.second.empty()) pair.second = pair.first;
            c.options.push_back(std::move(pair));
          }
        }
        if (c.kind == kZemCfgSegmented && c.options.size() < 2) continue;
        c.defaultValue = ZemJsonGetScalarText(o, "默认");
        if (c.defaultValue.empty() && !c.options.empty()) c.defaultValue = c.options[0].first;
        break;
      }
      default:
        break;
    }
    out->push_back(std::move(c));
  }
}

bool ZemPluginManifestParse(const std::string& utf8, ZemPluginManifest* out) {
  return ZemPluginManifestParse(utf8.data(), utf8.size(), out);
}

bool ZemPluginManifestParse(const char* utf8, size_t length, ZemPluginManifest* out) {
  *out = ZemPluginManifest();
  auto fail = [out](const wchar_t* text) {
    out->valid = false;
    out->error = text;
    return false;
  };
  if (!utf8 || length == 0) return fail(L"清单为空");
  std::string error;
  value root = ZemParseJson(std::string(utf8, length), &error);
  if (!error.empty()) return fail(L"JSON 语法错误");
  if (!root.is<object>()) return fail(L"清单不是 JSON 对象");
  const object& o = root.get<object>();
  out->id = ZemJsonGetWString(o, "标识");
  out->name = ZemJsonGetWString(o, "名称");
  out->version = ZemJsonGetWString(o, "版本");
  out->author = ZemJsonGetWString(o, "作者");
  out->description = ZemJsonGetWString(o, "简介");
  out->icon = ZemJsonGetWString(o, "图标");
  out->dll = ZemJsonGetWString(o, "动态库");
  out->abi = ZemJsonGetInt(o, "接口版本", 0);
  std::wstring type = ZemJsonGetWString(o, "类型");
  if (!type.empty() && type != L"library" && type != L"app") return fail(L"类型 字段未知");
  out->app = type == L"app";
  if (out->name.empty()) return fail(L"缺 名称");
  static const value kNull;
  auto member = [&o](const char* key) -> const value& {
    auto it = o.find(key);
    return it == o.end() ? kNull : it->second;
  };
  out->caps = ZemPluginCapsParse(member("能力"));
  ZemPluginMenuItemsRead(member("菜单"), true, &out->fileMenu);
  ZemPluginMenuItemsRead(member("搜索框菜单"), false, &out->boxMenu);
  ZemPluginConfigSchemaRead(member("配置"), &out->config);
  ZemSidebarGroupsRead(member("侧栏"), &out->sidebarGroups);
  ReadStatusItems(member("状态栏"), &out->statusItems);
  ReadModes(member("搜索模式"), &out->modes);
  ReadHostedTags(member("托管标签"), &out->hostedTags);
  if (const array* previews = ArrayOf(o, "预览")) {
    for (const value& p : *previews) {
      if (!p.is<object>()) continue;
      auto ext = p.get<object>().find("扩展名");
      if (ext == p.get<object>().end()) continue;
      std::vector<std::wstring> list;
      ZemJsonStringList(ext->second, true, &list);
      out->previewExtensions.insert(out->previewExtensions.end(), list.begin(), list.end());
    }
  }
  out->valid = true;
  return true;
}
