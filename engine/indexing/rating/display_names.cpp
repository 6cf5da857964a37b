// Display names from desktop.ini and shortcut initials. desktop.ini values
// go through LoadIndirectString, which loads modules only from local-drive
// paths; a value that does not resolve sets nothing.
#include "engine/indexing/rating/display_names.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/foundation/crash/function_stack.h"
#include "engine/textkit/files/file_read.h"
#include "engine/textkit/files/shell_icons.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {

namespace {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_Zemlok_WenJianMing::NameView;

constexpr uint32_t kAttributeDirectory = 0x10;
constexpr char kDesktopIni[] = "desktop.ini";
constexpr int32_t kDesktopIniLength = 11;

Text LowerAscii(Text t) {
  for (wchar_t& c : t) c = zem::AsciiLower(c);
  return t;
}

// The mask of "desktop.ini" without the capital bit: names equal to it but
// for ASCII case have the same mask.
uint64_t DesktopIniMask() {
  static const uint64_t mask = [] {
    uint64_t m = 0;
    zem::ComputeTextFeatureMask(&m, kDesktopIni, zem::kEncodingUtf8, '*', '?', 0);
    return m & ~zem::kMaskCapital;
  }();
  return mask;
}

bool IsDesktopIniName(const rg_WenJianShuJuKu& db, int32_t nameIndex) {
  const NameView v = db.NameStore().View(nameIndex);
  if (v.length != kDesktopIniLength) return false;
  if ((db.NameStore().GetTextFeature(nameIndex) & ~zem::kMaskCapital) != DesktopIniMask()) return false;
  return rg_Zemlok_ShuJuKu::NameEqualsAsciiNoCase(v.bytes, v.length, kDesktopIni, kDesktopIniLength) != 0;
}

// The resolved display text of a value; "" when it does not resolve.
Text DisplayText(rg_HaXiBiao7& section, const Text& key) {
  const Text value = section.GetText(key, Text());
  if (value.empty()) return Text();
  return tolvar_file::LoadIndirectString(value);
}

// Whether a system alias rule claims the row (its alias then wins).
bool ClaimedBySystemAlias(const rg_WenJianShuJuKu& db, FileId id, const SystemAliasSource* aliases) {
  if (!aliases || !aliases->HasSystemAliasRules()) return false;
  std::string_view alias;
  return aliases->FindSystemAlias(db, id, &alias);
}

// Sets the row's alias through the scan's name map, then releases its
// previous alias name; nothing changes when the name or the row refuses.
void SetAliasThroughMap(rg_WenJianShuJuKu& db, FileId id, const std::string& text, NameIndexMap& names) {
  auto& store = db.NameStore();
  const int32_t previous = db.GetAliasNameIndex(id);
  const int32_t index = store.AddName(names, NameView{text.c_str(), int32_t(text.size())});
  if (index < 0) return;
  if (!db.SetAlias(id, index)) {
    store.ReleaseName(index, names);
    return;
  }
  if (previous >= 0) store.ReleaseName(previous, names);
}

// ClearAlias, then the new text (the row has no alias when the store refuses).
void ReplaceAliasText(rg_WenJianShuJuKu& db, FileId id, const Text& display) {
  db.ClearAlias(id);
  SetAliasText(db, id, zem::Utf16ToUtf8(display));
}

Text RowNameText(const rg_WenJianShuJuKu& db, FileId id) {
  const NameView v = db.GetNameView(id);
  return v.empty() ? Text() : zem::Utf8ToUtf16(std::string_view(v.bytes, size_t(v.length)));
}

}  // namespace

bool ReadDesktopIni(const Text& path, rg_HaXiBiao7& ini) {
  int64_t size = 0;
  uint32_t attributes = 0;
  if (!tolvar_file::GetFileAttributesInfo(path, &size, &attributes, nullptr, nullptr, nullptr)) return false;
  if ((attributes & kAttributeDirectory) || size > kMaxDesktopIniBytes) return false;
  const Text text = tolvar_file::ReadTextFileAuto(path, kMaxDesktopIniBytes);
  if (text.empty() || !ini.LoadIni(text)) return false;
  ini.LowercaseKeys();
  ini.GetObject(L".shellclassinfo").LowercaseKeys();
  ini.GetObject(L"localizedfilenames").LowercaseKeys();
  return true;
}

bool SetAliasText(rg_WenJianShuJuKu& db, FileId row, std::string_view text) {
  auto& store = db.NameStore();
  const int32_t previous = db.GetAliasNameIndex(row);
  const int32_t index = store.FindOrAddName(NameView{text.data(), int32_t(text.size())});
  if (index < 0) return false;
  if (!db.SetAlias(row, index)) {
    store.ReleaseIndexedName(index);
    return false;
  }
  // A replaced alias gives its reference back (callers normally cleared it).
  if (previous >= 0) store.ReleaseIndexedName(previous);
  return true;
}

void ApplyDesktopIniNames(rg_WenJianShuJuKu& db, FileId firstRow, NameIndexMap& names,
                          const SystemAliasSource* aliases) {
  ZEM_FUNCTION_TAG(L"{5B8E2F14-9C3A-4D71-B6E0-2A7F1D9C4E83}");
  if (!db.AliasFlag()) return;
  if (firstRow < 0) firstRow = 0;
  const FileId end = db.RowCount();
  std::unordered_map<FileId, std::unique_ptr<rg_HaXiBiao7>> folders;

  for (FileId id = firstRow; id < end; ++id) {
    if (!db.IsIdValid(id) || db.IsDir(id)) continue;
    if (!IsDesktopIniName(db, db.GetNameIndex(id))) continue;
    if (db.GetSize(id) > uint64_t(kMaxDesktopIniBytes)) continue;
    auto ini = std::make_unique<rg_HaXiBiao7>();
    const Text text = tolvar_file::ReadTextFileAuto(db.GetPathText(id), kMaxDesktopIniBytes);
    if (text.empty() || !ini->LoadIni(text)) continue;
    ini->LowercaseKeys();
    ini->GetObject(L".shellclassinfo").LowercaseKeys();
    ini->GetObject(L"localizedfilenames").LowercaseKeys();
    const FileId folder = db.GetParent(id);
    rg_HaXiBiao7 info = ini->GetObject(L".shellclassinfo");
    const Text display = DisplayText(info, L"localizedresourcename");
    if (!display.empty() && db.IsIdValid(folder) && !ClaimedBySystemAlias(db, folder, aliases))
      SetAliasThroughMap(db, folder, zem::Utf16ToUtf8(display), names);
    if (ini->HasMember(L"localizedfilenames") && folder >= 0) folders[folder] = std::move(ini);
  }
  if (folders.empty()) return;

  for (FileId id = firstRow; id < end; ++id) {
    if (!db.IsIdValid(id)) continue;
    auto it = folders.find(db.GetParent(id));
    if (it == folders.end()) continue;
    rg_HaXiBiao7 localized = it->second->GetObject(L"localizedfilenames");
    const Text display = DisplayText(localized, LowerAscii(RowNameText(db, id)));
    if (display.empty() || ClaimedBySystemAlias(db, id, aliases)) continue;
    SetAliasThroughMap(db, id, zem::Utf16ToUtf8(display), names);
  }
}

void ApplyDesktopIniToFolder(rg_WenJianShuJuKu& db, FileId folder, const Text& desktopIniPath,
                             const SystemAliasSource* aliases) {
  ZEM_FUNCTION_TAG(L"{0E6A9D37-1F4B-4C82-A5D9-7B3E8C2F6A10}");
  if (!db.AliasFlag() || !db.IsIdValid(folder) || !db.IsDir(folder)) return;
  rg_HaXiBiao7 ini;
  if (!ReadDesktopIni(desktopIniPath, ini)) return;
  rg_HaXiBiao7 info = ini.GetObject(L".shellclassinfo");
  const Text display = DisplayText(info, L"localizedresourcename");
  if (!display.empty() && !ClaimedBySystemAlias(db, folder, aliases)) ReplaceAliasText(db, folder, display);

  rg_HaXiBiao7 localized = ini.GetObject(L"localizedfilenames");
  if (localized.Count() == 0) return;
  std::vector<FileId> children;
  db.GetChildIds(children, folder, 0);
  for (FileId child : children) {
    const Text childDisplay = DisplayText(localized, LowerAscii(RowNameText(db, child)));
    if (childDisplay.empty() || ClaimedBySystemAlias(db, child, aliases)) continue;
    ReplaceAliasText(db, child, childDisplay);
  }
}

bool ApplyLocalizedFileName(rg_WenJianShuJuKu& db, FileId row, const Text& desktopIniPath, const Text& lowerName) {
  if (!db.AliasFlag() || !db.IsIdValid(row)) return false;
  rg_HaXiBiao7 ini;
  if (!ReadDesktopIni(desktopIniPath, ini)) return false;
  rg_HaXiBiao7 localized = ini.GetObject(L"localizedfilenames");
  const Text display = DisplayText(localized, lowerName);
  if (display.empty()) return false;
  db.ClearAlias(row);
  return SetAliasText(db, row, zem::Utf16ToUtf8(display));
}

void UpdateDisplayNamesForNewEntry(rg_WenJianShuJuKu& db, FileId row, bool isDirectory, const Text& fullPath,
                                   const pcre2_real_code_16* initialsPattern, pcre2_real_match_data_16* matchData,
                                   const SystemAliasSource* aliases) {
  ZEM_FUNCTION_TAG(L"{A41C7E92-3D5F-4B08-8E6A-C29F0B7D1E54}");
  if (!db.AliasFlag() || !db.IsIdValid(row)) return;
  const Text name = RowNameText(db, row);
  const Text lower = LowerAscii(name);
  const FileId parent = db.GetParent(row);
  if (lower == L"desktop.ini") {
    ApplyDesktopIniToFolder(db, parent, fullPath, aliases);
  } else {
    if (isDirectory) ApplyDesktopIniToFolder(db, row, fullPath + L"\\desktop.ini", aliases);
    if (parent >= 0) ApplyLocalizedFileName(db, row, db.GetPathText(parent) + L"\\desktop.ini", lower);
  }

  std::string_view systemAlias;
  if (aliases && aliases->HasSystemAliasRules() && aliases->FindSystemAlias(db, row, &systemAlias)) {
    db.ClearAlias(row);
    if (SetAliasText(db, row, systemAlias)) db.AddRating(row, 5);
  }

  const NameView v = db.GetNameView(row);
  if (isDirectory || db.GetAliasNameIndex(row) != -1 || v.length <= 4) return;
  if (rg_Zemlok_ShuJuKu::NameEqualsAsciiNoCase(v.bytes + v.length - 4, 4, ".lnk", 4) == 0) return;
  const Text initials = MakeNameInitials(name.substr(0, name.size() - 4), initialsPattern, matchData);
  if (!initials.empty() && SetAliasText(db, row, zem::Utf16ToUtf8(initials))) db.AddRating(row, 5);
}

Text MakeNameInitials(const Text& name, const pcre2_real_code_16* pattern, pcre2_real_match_data_16* matchData) {
  if (!pattern || !matchData) return Text();
  const auto* subject = reinterpret_cast<PCRE2_SPTR16>(name.c_str());
  const PCRE2_SIZE length = name.size();
  std::vector<Text> pieces;
  PCRE2_SIZE offset = 0;
  while (offset <= length) {
    const int rc = pcre2_match_16(pattern, subject, length, offset, PCRE2_NO_UTF_CHECK, matchData, nullptr);
    if (rc < 0) break;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer_16(matchData);
    if (rc >= 2 && ov[2] != PCRE2_UNSET && ov[3] > ov[2]) pieces.push_back(name.substr(ov[2], ov[3] - ov[2]));
    offset = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
  }
  if (pieces.size() <= 1) return Text();
  if (!pieces.back().empty() && pieces.back()[0] == L'.') pieces.pop_back();
  Text out;
  int32_t count = 0;
  for (const Text& piece : pieces) {
    bool capitals = false;
    for (wchar_t c : piece)
      if (c >= L'A' && c <= L'Z') {
        out.push_back(c);
        ++count;
        capitals = true;
      }
    if (capitals || piece.empty()) continue;
    bool digits = true;
    for (size_t i = 0; i < piece.size() && digits; ++i)
      digits = (piece[i] >= L'0' && piece[i] <= L'9') || (i == 0 && piece[i] == L'-' && piece.size() > 1);
    if (digits) out += piece;
    else out.push_back(piece[0]);
    ++count;
  }
  return count >= 2 ? out : Text();
}

InitialsPattern::InitialsPattern() {
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  code_ = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(L"([A-Z0-9]+)"), PCRE2_ZERO_TERMINATED, PCRE2_CASELESS,
                           &error, &errorOffset, nullptr);
  if (code_) matchData_ = pcre2_match_data_create_from_pattern_16(code_, nullptr);
}

InitialsPattern::~InitialsPattern() {
  if (matchData_) pcre2_match_data_free_16(matchData_);
  if (code_) pcre2_code_free_16(code_);
}

}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
