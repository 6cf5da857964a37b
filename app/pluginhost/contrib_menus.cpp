// Plug-in menu items: the manifest items that match, the BuildMenu replies,
// their merge into one popup menu with headings, and the pending commands
// behind ids 10000 to 10199.
#include <algorithm>

#include "app/pluginhost/contrib.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/registry_internal.h"
#include "app/base/program_utils.h"

namespace {

constexpr int32_t kMenuGlyph = 14;

void CollectReply(int32_t plugin, const std::string& reply, std::vector<ZemPluginCollectedItem>* out) {
  picojson::value v;
  if (!picojson::parse(v, reply).empty()) return;
  std::vector<ZemPluginMenuItem> items;
  ZemPluginMenuItemsRead(v, false, &items);
  for (const ZemPluginMenuItem& i : items) out->push_back({plugin, i.id, i.label, i.order});
}

// The lower-cased text after the last dot of an indexed file's name; false
// without a name or a dot.
bool ExtensionOf(uint32_t fileId, std::wstring* ext) {
  std::wstring path;
  if (!ZemPluginFilePath(fileId, &path) || path.empty()) return false;
  size_t slash = path.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind(L'.');
  if (name.empty() || dot == std::wstring::npos) return false;
  *ext = name.substr(dot + 1);
  for (wchar_t& c : *ext) c = static_cast<wchar_t>(towlower(c));
  return true;
}

// The selection's extensions, read once per menu: whether every file has
// one, and the distinct ones.
struct SelectionExtensions {
  bool read = false;
  bool allHave = true;
  std::vector<std::wstring> distinct;
  void Read(const std::vector<uint32_t>& fileIds) {
    if (read) return;
    read = true;
    for (uint32_t id : fileIds) {
      std::wstring ext;
      if (!ExtensionOf(id, &ext)) {
        allHave = false;
        return;
      }
      if (std::find(distinct.begin(), distinct.end(), ext) == distinct.end()) distinct.push_back(std::move(ext));
    }
  }
};

bool Matches(const ZemPluginMenuItem& item, const std::vector<uint32_t>& fileIds, bool folder, bool drive,
             SelectionExtensions* selection) {
  const int32_t kind = drive ? 3 : folder ? 2 : 1;
  if (item.when >= 1 && item.when <= 3 && item.when != kind) return false;
  if (item.extensions.empty()) return true;
  if (kind != 1 || fileIds.empty()) return false;
  selection->Read(fileIds);
  if (!selection->allHave) return false;
  for (const std::wstring& ext : selection->distinct) {
    if (std::find(item.extensions.begin(), item.extensions.end(), ext) == item.extensions.end()) return false;
  }
  return true;
}

}  // namespace

std::vector<ZemPluginPendingCommand>& ZemPluginPending() {
  static auto* table = new std::vector<ZemPluginPendingCommand>();
  return *table;
}

bool ZemPluginBuildMenu(ZemPlugin_BuildMenu_Fn fn, ZemPluginHandle* handle, const char* place, uint64_t token,
                        const uint32_t* fileIds, int32_t count, const char* text, std::string* reply) {
  reply->clear();
  if (!fn) return false;
  int32_t size = 16384;
  for (;;) {
    std::string buffer(static_cast<size_t>(size) + 1, '\0');
    int32_t n = fn(handle, place, token, fileIds, count, text, buffer.data(), size);
    if (n < 1) return false;
    if (n < size) {
      buffer.resize(static_cast<size_t>(n));
      *reply = std::move(buffer);
      return true;
    }
    // The plug-in's answer decides the next size, within the 1 MiB bound (an
    // answer near 2^31 must not make the host allocate it).
    if (size >= kZemPluginMenuReplyLimit || n > kZemPluginMenuReplyLimit) return false;
    size = n > size ? n + 1 : size * 2;
  }
}

bool ZemPluginMenuItemMatches(const ZemPluginMenuItem& item, const std::vector<uint32_t>& fileIds, bool folder,
                              bool drive) {
  SelectionExtensions selection;
  return Matches(item, fileIds, folder, drive, &selection);
}

void ZemPluginMenuItems(std::vector<ZemMenuItem>* menu, const std::vector<uint32_t>& fileIds, bool folder,
                        bool drive, bool boxMenu, uint64_t token, const std::wstring& text) {
  if (ZemPluginRecordsUnlocked().empty() || (!boxMenu && fileIds.empty())) return;
  const uint32_t cap = boxMenu ? ZEM_CAP_SEARCH_BOX_MENU : ZEM_CAP_FILE_CONTEXT_MENU;
  const std::string utf8 = ZemWideToUtf8(text);
  std::vector<ZemPluginCollectedItem> items;
  SelectionExtensions selection;
  // A rescan inside an export retires this vector but keeps it readable.
  const std::vector<ZemPluginRecord>& records = ZemPluginRecordsUnlocked();
  for (size_t i = 0; i < records.size(); ++i) {
    const ZemPluginRecord& r = records[i];
    if (!ZemPluginIsActive(r) || !(r.manifest.caps & cap)) continue;
    const int32_t plugin = static_cast<int32_t>(i);
    for (const ZemPluginMenuItem& m : boxMenu ? r.manifest.boxMenu : r.manifest.fileMenu) {
      if (boxMenu || Matches(m, fileIds, folder, drive, &selection))
        items.push_back({plugin, m.id, m.label, m.order});
    }
    std::string reply;
    bool got = boxMenu ? ZemPluginBuildMenu(r.exports.BuildMenu, r.handle, "searchBox", token, nullptr, 0,
                                            utf8.c_str(), &reply)
                       : ZemPluginBuildMenu(r.exports.BuildMenu, r.handle, "fileCtx", token, fileIds.data(),
                                            static_cast<int32_t>(fileIds.size()), nullptr, &reply);
    if (got) CollectReply(plugin, reply, &items);
  }
  const int32_t kind = boxMenu ? 0 : drive ? 3 : folder ? 2 : 1;
  ZemPluginMenuAppend(menu, std::move(items), token, boxMenu ? std::vector<uint32_t>() : fileIds, kind);
}

void ZemPluginFileMenu(std::vector<ZemMenuItem>* menu, const std::vector<uint32_t>& fileIds, bool folder, bool drive) {
  ZemPluginPending().clear();
  ZemPluginMenuItems(menu, fileIds, folder, drive, false, ZemCurrentWindowToken(), std::wstring());
}

void ZemPluginSidebarItemMenu(std::vector<ZemMenuItem>* menu, int32_t group, int32_t item, uint64_t token) {
  ZemPluginPending().clear();
  int32_t plugin = -1;
  const ZemSidebarGroup* g = nullptr;
  if (!ZemPluginSidebarGroupAt(group, &plugin, &g) || item < 0 || item >= static_cast<int32_t>(g->items.size()))
    return;
  const ZemPluginRecord& r = ZemPluginRecordsUnlocked()[static_cast<size_t>(plugin)];
  const std::string id = ZemWideToUtf8(g->items[static_cast<size_t>(item)].id);
  std::string reply;
  if (!ZemPluginBuildMenu(r.exports.BuildMenu, r.handle, "sidebar", token, nullptr, 0, id.c_str(), &reply)) return;
  std::vector<ZemPluginCollectedItem> items;
  CollectReply(plugin, reply, &items);
  ZemPluginMenuAppend(menu, std::move(items), token, {}, 0);
}

std::string ZemPluginTagJson(const ZemPluginTagTexts& t) {
  auto q = [](const std::wstring& s) { return ZemJsonQuote(ZemWideToUtf8(s)); };
  return "{\"档\":" + q(t.dim) + ",\"标识\":" + q(t.tagId) + ",\"插件\":" + q(t.plugin) + ",\"值\":" + q(t.value) +
         ",\"文本\":" + q(t.text) + ",\"查询\":" + q(t.query) + ",\"链\":" + q(t.chain) + "}";
}

void ZemPluginTagMenu(std::vector<ZemMenuItem>* menu, const ZemPluginTagTexts& tag) {
  ZemPluginPending().clear();
  if (ZemPluginRecordsUnlocked().empty()) return;
  const std::string json = ZemPluginTagJson(tag);
  const uint64_t token = ZemCurrentWindowToken();
  std::vector<ZemPluginCollectedItem> items;
  const std::vector<ZemPluginRecord>& records = ZemPluginRecordsUnlocked();
  for (size_t i = 0; i < records.size(); ++i) {
    const ZemPluginRecord& r = records[i];
    if (!ZemPluginIsActive(r) || !(r.manifest.caps & ZEM_CAP_TAG_MENU) || !r.exports.BuildMenu) continue;
    std::string reply;
    if (ZemPluginBuildMenu(r.exports.BuildMenu, r.handle, "tag", token, nullptr, 0, json.c_str(), &reply))
      CollectReply(static_cast<int32_t>(i), reply, &items);
  }
  ZemPluginMenuAppend(menu, std::move(items), token, {}, 0);
}

bool ZemAnyPluginHasCaps(uint32_t caps) {
  for (const ZemPluginRecord& r : ZemPluginRecordsUnlocked()) {
    if (ZemPluginIsActive(r) && (r.manifest.caps & caps)) return true;
  }
  return false;
}

void ZemPluginMenuAppend(std::vector<ZemMenuItem>* menu, std::vector<ZemPluginCollectedItem> items, uint64_t token,
                         const std::vector<uint32_t>& fileIds, int32_t targetKind) {
  if (items.empty()) return;
  std::stable_sort(items.begin(), items.end(),
                   [](const ZemPluginCollectedItem& a, const ZemPluginCollectedItem& b) { return a.order < b.order; });
  if (!menu->empty()) {
    ZemMenuItem separator;
    separator.separator = true;
    menu->push_back(separator);
  }
  int runs = 0;
  for (size_t i = 0; i < items.size(); ++i) runs += i == 0 || items[i].plugin != items[i - 1].plugin;
  std::vector<ZemPluginPendingCommand>& pending = ZemPluginPending();
  for (size_t i = 0; i < items.size(); ++i) {
    const ZemPluginCollectedItem& it = items[i];
    const ZemPluginRecord* r = ZemPluginAt(it.plugin);
    if (runs > 1 && (i == 0 || it.plugin != items[i - 1].plugin)) {
      ZemMenuItem heading;
      heading.header = true;
      heading.label = r ? (r->manifest.name.empty() ? r->id : r->manifest.name) : std::wstring();
      menu->push_back(heading);
    }
    if (pending.size() >= kZemPluginMenuMaxEntries) break;
    pending.push_back({r ? r->id : std::wstring(), ZemWideToUtf8(it.command), token, fileIds, targetKind});
    ZemMenuItem entry;
    entry.id = kZemPluginMenuFirstId + static_cast<int32_t>(pending.size() - 1);
    entry.label = it.label;
    entry.glyph = kMenuGlyph;
    menu->push_back(entry);
  }
}

void ZemPluginMenuChosen(int32_t id) {
  const int64_t position = static_cast<int64_t>(id) - kZemPluginMenuFirstId;
  if (position < 0 || position >= static_cast<int64_t>(ZemPluginPending().size())) return;
  const ZemPluginPendingCommand c = ZemPluginPending()[static_cast<size_t>(position)];
  ZemPluginRecord* found = ZemPluginAt(ZemPluginIndexById(c.pluginId));
  if (!found || !ZemPluginIsActive(*found) || !found->exports.OnCommand) return;
  const ZemPluginRecord& r = *found;
  static wchar_t marker[72];
  ZemPluginMarker(L"plugin-call:", r.id, marker);
  r.exports.OnCommand(r.handle, c.command.c_str(), c.windowToken, c.fileIds.empty() ? nullptr : c.fileIds.data(),
                      static_cast<int32_t>(c.fileIds.size()), c.targetKind);
  ZemSetActivityMarker(L"plugin-call:done");
}

bool ZemPluginRunBatchRename(uint64_t token, const std::vector<uint32_t>& fileIds) {
  ZemPluginRecord* r = ZemPluginAt(ZemPluginBatchRenameTarget());
  if (!r) return false;
  static wchar_t marker[72];
  ZemPluginMarker(L"plugin-call:", r->id, marker);
  r->exports.OnCommand(r->handle, "batchRename", token, fileIds.empty() ? nullptr : fileIds.data(),
                       static_cast<int32_t>(fileIds.size()), 1);
  ZemSetActivityMarker(L"plugin-call:done");
  return true;
}
