// Display names: a folder's desktop.ini names the folder
// ([.ShellClassInfo] LocalizedResourceName) and files inside it
// ([LocalizedFileNames]), usually as indirect resource strings; the names
// become the rows' aliases so a search for the displayed name finds them.
// Added shortcuts without an alias get the initials of their name. Aliases of
// the system alias rules take precedence over desktop.ini names. Nothing here
// runs when the table keeps no aliases.
//
// Every function runs on the thread that holds the engine's write lock (the
// rebuild thread, the removable-drive walker, the sync thread). Names are
// taken through the scan's name map in the bulk pass and through
// FindOrAddName everywhere else; every alias set releases the row's previous
// alias name, so reference counts stay equal to a recount of the rows.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/database/database.h"
#include "engine/foundation/json/json_document.h"
#include "engine/foundation/types.h"
#include "engine/indexing/indexing_host.h"

struct pcre2_real_code_16;
struct pcre2_real_match_data_16;

namespace rg_Zemlok_MeiJuWenJian_PingFen {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using rg_Zemlok_WenJianMing::NameIndexMap;
using rg_Zemlok_WenJianSouSuoGongJu::SystemAliasSource;
using zem::FileId;
using zem::Text;

// Largest desktop.ini that is read.
constexpr int64_t kMaxDesktopIniBytes = 0x100000;

// Reads a desktop.ini into ini with the keys of the top level, of
// ".shellclassinfo" and of "localizedfilenames" lower-cased (ASCII). False
// when the file is missing, a folder, larger than 1 MiB, unreadable or not
// INI text.
bool ReadDesktopIni(const Text& path, rg_TolvarMoKuai_json::rg_HaXiBiao7& ini);

// FindOrAddName of the UTF-8 text, then SetAlias; a replaced alias is
// released. False when the name store gives -1 or the row takes no alias
// (the name is released again then).
bool SetAliasText(rg_WenJianShuJuKu& db, FileId row, std::string_view text);

// The pass over the rows a scan added (firstRow to the row count): folders
// named by their desktop.ini, then the files their [LocalizedFileNames]
// name. aliases may be null (no rules).
void ApplyDesktopIniNames(rg_WenJianShuJuKu& db, FileId firstRow, NameIndexMap& names,
                          const SystemAliasSource* aliases);

// A desktop.ini of folder changed (or the folder appeared): the folder's own
// name and the names of its children.
void ApplyDesktopIniToFolder(rg_WenJianShuJuKu& db, FileId folder, const Text& desktopIniPath,
                             const SystemAliasSource* aliases);

// One row's name from its folder's desktop.ini (lowerName: the row's name
// with ASCII lower-cased). The system alias rules are not consulted: the
// caller applies them afterwards. True when an alias was set.
bool ApplyLocalizedFileName(rg_WenJianShuJuKu& db, FileId row, const Text& desktopIniPath, const Text& lowerName);

// The change tracker added row (fullPath its path): desktop.ini names, the
// system alias (with +5 rating), and for a shortcut without an alias the
// initials of its name (+5 rating).
void UpdateDisplayNamesForNewEntry(rg_WenJianShuJuKu& db, FileId row, bool isDirectory, const Text& fullPath,
                                   const pcre2_real_code_16* initialsPattern, pcre2_real_match_data_16* matchData,
                                   const SystemAliasSource* aliases);

// Initials of a name from the pieces the pattern ("([A-Z0-9]+)", caseless)
// finds: capitals of each piece, a piece of digits whole, else its first
// character; "" with fewer than two pieces or counts, or without match data.
Text MakeNameInitials(const Text& name, const pcre2_real_code_16* pattern, pcre2_real_match_data_16* matchData);

// The compiled initials pattern with its match data (one per thread that
// uses it).
class InitialsPattern {
 public:
  InitialsPattern();
  ~InitialsPattern();
  InitialsPattern(const InitialsPattern&) = delete;
  InitialsPattern& operator=(const InitialsPattern&) = delete;
  const pcre2_real_code_16* Code() const { return code_; }
  pcre2_real_match_data_16* MatchData() const { return matchData_; }

 private:
  pcre2_real_code_16* code_ = nullptr;
  pcre2_real_match_data_16* matchData_ = nullptr;
};

// What the change tracker calls for display names (one per sync thread: the
// initials pattern's match data is its own).
class DisplayNameUpdater {
 public:
  explicit DisplayNameUpdater(const SystemAliasSource* aliases) : aliases_(aliases) {}
  void UpdateDisplayNamesForNewEntry(rg_WenJianShuJuKu& db, FileId id, int32_t isFolder, const Text& path) {
    rg_Zemlok_MeiJuWenJian_PingFen::UpdateDisplayNamesForNewEntry(db, id, isFolder != 0, path, pattern_.Code(),
                                                                 pattern_.MatchData(), aliases_);
  }
  void ApplyDesktopIniToFolder(rg_WenJianShuJuKu& db, FileId folder, const Text& desktopIniPath) {
    rg_Zemlok_MeiJuWenJian_PingFen::ApplyDesktopIniToFolder(db, folder, desktopIniPath, aliases_);
  }

 private:
  const SystemAliasSource* aliases_;
  InitialsPattern pattern_;
};

// The display-name hook of a volume scan.
class DesktopIniNamePass final : public rg_Zemlok_WenJianSouSuoGongJu::NewRowPasses {
 public:
  explicit DesktopIniNamePass(const SystemAliasSource* aliases) : aliases_(aliases) {}
  void ApplyDesktopIniNames(rg_WenJianShuJuKu& db, FileId firstRow, NameIndexMap& names) override {
    rg_Zemlok_MeiJuWenJian_PingFen::ApplyDesktopIniNames(db, firstRow, names, aliases_);
  }

 private:
  const SystemAliasSource* aliases_;
};

}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
