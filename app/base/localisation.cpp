/*
 * Fills one key-to-text table per language from JSON files and resolves keys against them. A load
 * clears its table, reads the file, parses it and copies the string members, so a failed load
 * leaves an empty table and lookups move on to the next language. ZemTr asks the installed
 * callback for the language at each call, which lets a language change take effect without
 * reloading. The tables are process-wide and have no lock.
 */
#include "app/base/localisation.h"

#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

struct Language {
  const wchar_t* code;
  const wchar_t* name;
};
// The position here is the language index used by the tables, ZemAutoLanguageIndex and the
// fallback list in ZemTr, so a new order needs those numbers changed too.
const Language kLanguages[kZemLanguageCount] = {
    {L"zh", L"简体中文"}, {L"zh-TW", L"繁體中文"}, {L"en", L"English"},
    {L"ko", L"한국어"},   {L"th", L"ไทย"},         {L"ms", L"Bahasa Melayu"}};

int (*g_currentLanguage)() = nullptr;

bool ReadWholeFile(const std::wstring& path, std::string* out) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // The limit of 1 GiB also keeps the size within the DWORD that ReadFile takes.
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart < (1LL << 30);
  if (ok) {
    out->resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    // An empty file counts as read, while a read shorter than the measured size is a failure.
    ok = out->empty() || (ReadFile(h, out->data(), static_cast<DWORD>(out->size()), &got, nullptr) &&
                          got == out->size());
  }
  CloseHandle(h);
  return ok;
}

const std::wstring* Lookup(int language, const std::wstring& key) {
  if (language < 0 || language >= kZemLanguageCount) return nullptr;
  const ZemLanguageTable& t = ZemLanguageTables()[language];
  auto it = t.find(key);
  // An empty text counts as missing, so an untranslated entry falls through to the next language.
  if (it == t.end() || it->second.empty()) return nullptr;
  return &it->second;
}

}  // namespace

int ZemLangIndex(const std::wstring& code) {
  for (int i = 0; i < kZemLanguageCount; ++i) {
    if (code == kLanguages[i].code) return i;
  }
  return -1;
}

std::wstring ZemLangCode(int index) {
  return index >= 0 && index < kZemLanguageCount ? kLanguages[index].code : L"auto";
}

std::wstring ZemLangDisplayName(int index) {
  return index >= 0 && index < kZemLanguageCount ? kLanguages[index].name : L"";
}

std::wstring ZemAutoLanguageName() { return ZemTr(L"通用词.自动跟随系统"); }

ZemLanguageTable* ZemLanguageTables() {
  // Never freed, so pointers into the tables do not dangle while the process shuts down.
  static ZemLanguageTable* tables = new ZemLanguageTable[kZemLanguageCount];
  return tables;
}

void ZemLoadLanguageFile(const std::wstring& path, ZemLanguageTable* table) {
  table->clear();
  std::string data;
  if (!ReadWholeFile(path, &data)) return;
  if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
      static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF) {
    // The JSON parser does not accept a byte order mark, so it has to go before parsing.
    data.erase(0, 3);
  }
  std::string error;
  picojson::value v = ZemParseJson(data, &error);
  if (!error.empty() || !v.is<picojson::object>()) return;
  for (const auto& [key, value] : v.get<picojson::object>()) {
    if (key.empty() || !value.is<std::string>()) continue;
    (*table)[ZemUtf8ToWide(key)] = ZemUtf8ToWide(value.get<std::string>());
  }
}

void ZemLoadLanguage(int index, ZemLanguageTable* table) {
  table->clear();
  if (index < 0 || index >= kZemLanguageCount) return;
  ZemLoadLanguageFile(ZemExeDir() + L"\\languages\\" + kLanguages[index].code + L".json", table);
}

void ZemLoadAllLanguages() {
  for (int i = 0; i < kZemLanguageCount; ++i) ZemLoadLanguage(i, &ZemLanguageTables()[i]);
}

int ZemAutoLanguageIndex(unsigned short langId) {
  // The low 10 bits are the primary language and the rest the sublanguage: 0x0C04 gives 0x04 and
  // 3, hence index 1, while 0x0804 gives 0x04 and 2, hence index 0.
  unsigned primary = langId & 0x3FF;
  unsigned sub = langId >> 10;
  switch (primary) {
    case 0x04: return (sub == 1 || sub == 3 || sub == 5) ? 1 : 0;
    case 0x12: return 3;
    case 0x1E: return 4;
    case 0x3E: return 5;
    default: return 2;
  }
}

void ZemSetCurrentLanguageSource(int (*currentLanguage)()) { g_currentLanguage = currentLanguage; }
bool ZemCurrentLanguageSourceInstalled() { return g_currentLanguage != nullptr; }

std::wstring ZemTr(const wchar_t* key) {
  if (!key) return {};
  int language = g_currentLanguage ? g_currentLanguage() : -1;
  if (language < 0 || language >= kZemLanguageCount) {
    language = ZemAutoLanguageIndex(GetUserDefaultUILanguage());
  }
  std::wstring k(key);
  // With Thai (4) the order is 4, 2, 0. When the language is itself 2 or 0, a table is merely
  // searched twice.
  for (int l : {language, 2, 0}) {
    if (const std::wstring* text = Lookup(l, k)) return *text;
  }
  return k;
}

std::string ZemTrUtf8(const wchar_t* key) { return ZemWideToUtf8(ZemTr(key)); }

bool ZemParseUpdateInfo(const std::string& json, std::wstring* version, std::wstring* url,
                        std::wstring* notes) {
  std::string error;
  picojson::value v = ZemParseJson(json, &error);
  if (!error.empty() || !v.is<picojson::object>()) return false;
  const auto& o = v.get<picojson::object>();
  auto text = [&](const char* name) {
    auto it = o.find(name);
    return it != o.end() && it->second.is<std::string>() ? ZemUtf8ToWide(it->second.get<std::string>())
                                                         : std::wstring();
  };
  std::wstring ver = text("最新版本");
  // This test comes before the first assignment, which is what keeps the outputs untouched on
  // failure. A missing address or notes text is no failure and gives an empty string.
  if (ver.empty()) return false;
  if (version) *version = ver;
  if (url) *url = text("下载地址");
  if (notes) *notes = text("更新说明");
  return true;
}
