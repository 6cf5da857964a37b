// The plug-in's settings: parsed from config.get's JSON text into a whole new
// record, then published in one swap, so a request sees the old settings or
// the new, never a mix.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "plugins/agentgate/core/core.h"

namespace agentgate {
namespace {

std::mutex g_settingsLock;
std::shared_ptr<const PluginSettings> g_settings = std::make_shared<PluginSettings>();
// Each load takes a number as it starts; the settings of an older one are
// not published over a newer one's (a request's read again may end after a
// reload that began later).
std::atomic<uint64_t> g_loadsStarted{0};
uint64_t g_loadPublished = 0;  // under g_settingsLock
// A request thread's read again: one at a time (held while it runs), and
// while a failed read refuses every request none before g_rereadAt's tick.
std::timed_mutex g_rereadLock;
// The stored file's path, found once at start (under g_settingsLock).
std::wstring g_storePath;
std::atomic<uint64_t> g_rereadAt{0};
constexpr uint64_t kRereadIntervalMs = 200;
// A refusal a request thread's read found, for the UI thread to show (0: none).
std::atomic<int> g_noticePending{0};

bool GateOff(const std::string& t) { return t == "0" || t == "false"; }
bool GateOn(const std::string& t) { return t == "1" || t == "true"; }

void SplitFolders(const std::string& utf8, std::vector<std::wstring>* out) {
  std::wstring all = Utf8ToWide(utf8);
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(L'\n', start);
    if (end == std::wstring::npos) end = all.size();
    std::wstring piece = all.substr(start, end - start);
    start = end + 1;
    while (!piece.empty() && (piece.back() == L'\r' || piece.back() == L' ' || piece.back() == L'\t')) piece.pop_back();
    size_t lead = 0;
    while (lead < piece.size() && (piece[lead] == L' ' || piece[lead] == L'\t')) ++lead;
    piece.erase(0, lead);
    if (piece.empty()) continue;
    std::wstring full = FullPathW(piece);
    if (full.empty()) continue;
    if (full.back() != L'\\') full += L'\\';
    out->push_back(std::move(full));
  }
}

}  // namespace

std::shared_ptr<const PluginSettings> Settings() {
  std::lock_guard<std::mutex> hold(g_settingsLock);
  return g_settings;
}

long long LeadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (v < 1000000000000LL) v = v * 10 + (text[i] - '0');  // far past every range checked here
  }
  return negative ? -v : v;
}

std::string ConfigValueText(const picojson::object& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return std::string();
  if (it->second.is<std::string>()) return it->second.get<std::string>();
  return it->second.serialize();
}

PluginSettings ParseSettings(const std::string& configText, const PluginSettings& previous) {
  PluginSettings s;
  s.port = previous.port;
  if (configText.empty()) return s;
  picojson::value v;
  std::string error = picojson::parse(v, configText);
  if (!error.empty() || !v.is<picojson::object>()) return s;
  const picojson::object& o = v.get<picojson::object>();
  s.token = ConfigValueText(o, "令牌");
  s.allowUi = !GateOff(ConfigValueText(o, "允许界面操作"));
  s.allowDisk = GateOn(ConfigValueText(o, "允许改磁盘"));
  s.allowShotSave = GateOn(ConfigValueText(o, "允许截图落盘"));
  s.confirmDanger = !GateOff(ConfigValueText(o, "危险动作要确认"));
  SplitFolders(ConfigValueText(o, "允许操作的目录"), &s.allowedDirs);
  std::string limit = ConfigValueText(o, "单次返回条数上限");
  if (!limit.empty()) {
    long long n = LeadingInt(limit);
    if (n >= 1 && n <= 100000) s.itemLimit = static_cast<int>(n);
  }
  std::string port = ConfigValueText(o, "端口");
  if (!port.empty()) {
    long long n = LeadingInt(port);
    if (n >= 1024 && n <= 65535) s.port = static_cast<int>(n);
  }
  return s;
}

namespace {

enum class StoreRead { kStoreAbsent, kStoreRead, kStoreUnreadable };

// The stored file as the host keeps it: absent, read (its object in *out, an
// empty file giving an empty one), or there but held or not parsable.
StoreRead ReadStoredConfig(picojson::object* out) {
  out->clear();
  std::wstring path = StoredConfigPath();
  if (path.empty()) return StoreRead::kStoreAbsent;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    if ((e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) &&
        GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
      return StoreRead::kStoreAbsent;
    return StoreRead::kStoreUnreadable;
  }
  std::string text;
  char buf[65536];
  DWORD got = 0;
  bool ok = true;
  for (;;) {
    if (!ReadFile(f, buf, sizeof buf, &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    text.append(buf, got);
    if (text.size() > (64u << 20)) {
      ok = false;
      break;
    }
  }
  CloseHandle(f);
  if (!ok) return StoreRead::kStoreUnreadable;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (text.empty()) return StoreRead::kStoreRead;
  picojson::value v;
  if (!picojson::parse(v, text).empty() || !v.is<picojson::object>()) return StoreRead::kStoreUnreadable;
  *out = std::move(v.get<picojson::object>());
  return StoreRead::kStoreRead;
}

// config.get's text; false when the call fails or the text keeps coming
// cut (it may change between the size and the read: asked again).
bool ConfigGetText(std::string* text) {
  text->clear();
  auto get = ExtAs<ZemExt_ConfigGet_Fn>(Ext::kConfigGet);
  if (!get) return true;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int32_t size = get(HostHandle(), nullptr, 0);
    if (size < 0) return false;
    if (size == 0) return true;
    std::string buf(static_cast<size_t>(size) + 1, '\0');
    int32_t rc = get(HostHandle(), buf.data(), size + 1);
    if (rc < 0) return false;
    if (rc < size) continue;
    text->assign(buf.data(), static_cast<size_t>(size));
    return true;
  }
  return false;
}

enum class LoadKind { kStart, kReload, kReread };

// False when a load that started later has published already; *replaced:
// the refusal of the settings it replaced.
bool Publish(std::shared_ptr<const PluginSettings> next, uint64_t load,
             PluginSettings::Refusal* replaced = nullptr) {
  std::lock_guard<std::mutex> hold(g_settingsLock);
  if (load < g_loadPublished) return false;
  g_loadPublished = load;
  if (replaced) *replaced = g_settings->refuseAll;
  g_settings = std::move(next);
  return true;
}

}  // namespace

// The token is a protected item: the host stores what it is given through
// config.set in protected form, but a value written before (in plain text,
// by an older manifest or by hand) stays as it was until it is set again.
// A 令牌 in the stored file equal to the decrypted one is in plain text and
// is set again, once.
void ProtectStoredToken() {
  auto settings = Settings();
  const std::string& token = settings->token;
  auto set = ExtAs<ZemExt_ConfigSet_Fn>(Ext::kConfigSet);
  if (token.empty() || settings->refuseAll != PluginSettings::Refusal::kNone || !set) return;
  picojson::object stored;
  if (ReadStoredConfig(&stored) != StoreRead::kStoreRead) return;
  if (ConfigValueText(stored, "令牌") != token) return;
  picojson::object change;
  change["令牌"] = picojson::value(token);
  int32_t rc = set(HostHandle(), picojson::value(change).serialize().c_str());
  HostLog(rc == 0 ? 1 : 2, rc == 0 ? "agentgate: 令牌原以明文存放, 已改存为受保护形式"
                                   : "agentgate: 令牌以明文存放, 改存受保护形式失败: " + HostCodeText(rc));
}

namespace {

// The user learns of a refusal in the program, not only in a debugger: a
// notice in the main window (the UI thread runs every load).
void TellTheUser(PluginSettings::Refusal refusal) {
  const ZemHostApi* api = HostApi();
  if (!ZEM_HOST_HAS_SLOT(api, 14) || !api->ShowToast) return;
  const bool lost = refusal == PluginSettings::Refusal::kTokenLost;
  api->ShowToast(HostHandle(), 0, lost ? kTokenLostNotice : kUnreadableNotice, 3);
}

// Publishes settings that refuse every request; said when the refusal begins
// (a request thread's read again hands the notice to the UI thread).
// (Against the settings replaced, not those read before: a read again and a
// reload may both find the refusal.)
void PublishRefusal(std::shared_ptr<PluginSettings> next, LoadKind kind, uint64_t load) {
  PluginSettings::Refusal refusal = next->refuseAll;
  PluginSettings::Refusal replaced = PluginSettings::Refusal::kNone;
  if (!Publish(std::move(next), load, &replaced)) return;
  if (kind != LoadKind::kStart && replaced == refusal) return;
  HostLog(3, refusal == PluginSettings::Refusal::kTokenLost ? kTokenLostLine : kUnreadableLine);
  if (kind != LoadKind::kReread) {
    // Said here: the same refusal handed over before is not said again.
    int pending = static_cast<int>(refusal);
    g_noticePending.compare_exchange_strong(pending, 0);
    TellTheUser(refusal);
  } else {
    g_noticePending = static_cast<int>(refusal);
    UiChannelPostNotice();
  }
}

bool Load(LoadKind kind) {
  if (kind == LoadKind::kStart) {
    std::wstring path = StoredConfigPath();
    std::lock_guard<std::mutex> hold(g_settingsLock);
    g_storePath = std::move(path);
  }
  const uint64_t load = ++g_loadsStarted;
  const bool reload = kind == LoadKind::kReload;
  auto previous = Settings();
  std::string text;
  bool read = ConfigGetText(&text);
  if (read && !text.empty()) {
    picojson::value v;
    read = picojson::parse(v, text).empty() && v.is<picojson::object>();
  }
  picojson::object stored;
  if (!read) {
    if (reload) {
      HostLog(2, kReloadFailedLine);
      return false;
    }
    // The port the user set still holds where the file itself reads.
    auto next = std::make_shared<PluginSettings>();
    next->port = previous->port;
    if (ReadStoredConfig(&stored) == StoreRead::kStoreRead)
      next->port = ParseSettings(picojson::value(stored).serialize(), *previous).port;
    next->refuseAll = PluginSettings::Refusal::kUnreadable;
    PublishRefusal(std::move(next), kind, load);
    return false;
  }
  auto next = std::make_shared<PluginSettings>(ParseSettings(text, *previous));
  // config.get hands back "" for a protected value it cannot unprotect: the
  // file tells whether a token is stored that no one can give. Only then is
  // it needed; a token config.get gives is the token.
  if (next->token.empty()) {
    StoreRead file = ReadStoredConfig(&stored);
    if (file == StoreRead::kStoreUnreadable) {
      if (!reload) {
        next->refuseAll = PluginSettings::Refusal::kUnreadable;
        PublishRefusal(std::move(next), kind, load);
        return false;
      }
      // Whether a token is stored is not known: the one in force stays (or
      // its refusal), the rest of the new settings take effect.
      next->token = previous->token;
      next->refuseAll = previous->refuseAll;
      next->storeAbsent = previous->storeAbsent;
      HostLog(2, kReloadTokenKeptLine);
    } else if (file == StoreRead::kStoreAbsent) {
      next->storeAbsent = true;
    } else if (!ConfigValueText(stored, "令牌").empty()) {
      next->refuseAll = PluginSettings::Refusal::kTokenLost;
    }
  }
  if (next->refuseAll != PluginSettings::Refusal::kNone) {
    PublishRefusal(std::move(next), kind, load);
  } else if (Publish(std::move(next), load) && kind == LoadKind::kReread) {
    HostLog(1, previous->refuseAll != PluginSettings::Refusal::kNone ? kRereadLine : kStoreAppearedLine);
  }
  return true;
}

bool StoreThere() {
  std::wstring path;
  {
    std::lock_guard<std::mutex> hold(g_settingsLock);
    path = g_storePath;
  }
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool LoadSettings(bool reload) { return Load(reload ? LoadKind::kReload : LoadKind::kStart); }

bool RereadIfInDoubt() {
  auto settings = Settings();
  if (settings->refuseAll == PluginSettings::Refusal::kUnreadable) {
    // One request reads again; the others, and those within the interval,
    // are refused by the settings in force.
    std::unique_lock<std::timed_mutex> hold(g_rereadLock, std::try_to_lock);
    if (!hold.owns_lock()) return true;
    uint64_t now = GetTickCount64();
    if (now < g_rereadAt.load()) return true;
    g_rereadAt = now + kRereadIntervalMs;
    Load(LoadKind::kReread);
  } else if (settings->storeAbsent && StoreThere()) {
    // Served without a token only while there is no file: the others wait
    // for the read and take what it found, or are refused when it stalls
    // (a worker is not held past the limit).
    std::unique_lock<std::timed_mutex> hold(g_rereadLock, std::chrono::milliseconds(RereadWaitMs()));
    if (!hold.owns_lock()) return false;
    if (Settings()->storeAbsent) Load(LoadKind::kReread);
  }
  return true;
}

void ShowPendingNotice() {
  auto refusal = static_cast<PluginSettings::Refusal>(g_noticePending.exchange(0));
  // Lifted meanwhile (the settings saved again): nothing to say.
  if (refusal != PluginSettings::Refusal::kNone && Settings()->refuseAll == refusal) TellTheUser(refusal);
}

}  // namespace agentgate
