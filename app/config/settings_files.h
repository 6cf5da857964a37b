// The settings file layer: the folder "Config" beside the program, whole-file
// reads, replacing a file through a fresh temporary file, the configuration
// document kept in memory (ZemConfigRoot) with its file, and the lenient JSON
// member readers every settings and user-data reader uses.
//
// The file functions keep no state and may run on any thread; the document,
// its setters and the configuration file functions belong to the UI thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

// The program folder the settings live under: ZemExeDir unless a test has
// pointed it at a folder of its own (empty text: back to ZemExeDir).
std::wstring ZemProgramDir();
void ZemSetProgramDirForTests(const std::wstring& dir);

// <program folder>\Config\<name>; makes the Config folder first (errors ignored).
std::wstring ZemConfigDir(const std::wstring& name);

// Reads the whole file. False (empty output) when it cannot be opened, is
// larger than the limit (0 = none) or a read fails part-way.
bool ZemReadFile(const std::wstring& path, std::string* out, size_t limit);
// ZemReadFile without a limit, less a leading UTF-8 byte-order mark.
bool ZemReadTextFile(const std::wstring& path, std::string* out);
// Removes EF BB BF from the start of a text of at least 3 bytes.
void ZemStripBom(std::string* text);
// Writes <path>.tmp afresh, flushes it and moves it over the target. True
// only when the target now holds exactly the bytes; on failure the target is
// untouched and no temporary file is left.
bool ZemWriteFileAtomic(const std::wstring& path, const std::string& bytes);

bool ZemPathExists(const std::wstring& path);
// MoveFileExW with MOVEFILE_REPLACE_EXISTING.
bool ZemMoveFileReplace(const std::wstring& from, const std::wstring& to);
// Makes a folder; true when it exists afterwards.
bool ZemMakeFolder(const std::wstring& path);
// Names (not paths) of the plain files of a folder matching the pattern, in
// the order the listing returns them.
std::vector<std::wstring> ZemListFiles(const std::wstring& folder, const std::wstring& pattern);

// picojson's prettified form (two spaces, members in key byte order, UTF-8,
// final line feed).
std::string ZemJsonPretty(const picojson::value& value);
std::string ZemJsonPretty(const picojson::object& object);

// ---- The configuration document (UI thread) ----

picojson::object& ZemConfigRoot();
// Set when the last ZemReadConfigFile met a file that did not give an object.
bool ZemConfigBrokenMark();
void ZemClearConfigBrokenMark();

// Fills ZemConfigRoot from Config\zem_config.json (moving a copy of an old
// version from the program folder first) and sets or clears the broken mark.
void ZemReadConfigFile();
// Keeps the content of a broken file as zem_config.json.bad: the bytes read
// are written from memory; a file that could not be read is moved there.
// Clears the mark. False when the broken content could not be kept, so that
// the caller must not overwrite the file with the defaults.
bool ZemKeepBrokenConfig();
// Writes ZemConfigRoot to Config\zem_config.json; silent on failure.
void ZemWriteConfigFile();
// The same, unless the file read last already holds exactly that text.
void ZemWriteConfigFileIfChanged();

void ZemConfigSetBool(const char* key, bool value);
void ZemConfigSetString(const char* key, const std::string& utf8);
void ZemConfigSetValue(const char* key, const picojson::value& value);
// Takes the value over (no copy).
void ZemConfigSetValue(const char* key, picojson::value&& value);
// The member object of the key, replaced first by {} when it is missing or
// holds anything else.
picojson::object& ZemConfigObject(const char* key);

// ---- Member readers: a missing member or one of another type gives the default ----

// A JSON number truncated toward zero and clamped to the signed 32-bit range.
int ZemJsonGetInt(const picojson::object& obj, const char* key, int def);
// Only true and false count.
bool ZemJsonGetBool(const picojson::object& obj, const char* key, bool def);
std::wstring ZemJsonGetString(const picojson::object& obj, const char* key,
                              const std::wstring& def);
// The member's value when present, else null.
const picojson::value* ZemJsonMember(const picojson::object& obj, const char* key);
// A JSON number as a clamped 32-bit integer.
int ZemJsonToInt(const picojson::value& v);

// One scalar member found by ZemJsonStringPairs.
struct ZemJsonScalar {
  enum Kind : int32_t { kBool = 1, kNumber = 2, kString = 3 };
  std::wstring key;
  int32_t kind = 0;
  bool boolean = false;
  double number = 0;
  std::wstring text;
};

// The string elements of a JSON array text (empty strings kept); 0 for a
// null or short text, one that does not parse or is not an array.
int ZemJsonStringArray(const char* utf8, std::vector<std::wstring>* out);
// The boolean, number and string members of a JSON object text, in key byte
// order; false for a null or empty text, one that does not parse or is not an object.
bool ZemJsonStringPairs(const char* utf8, std::vector<ZemJsonScalar>* out);
