/*
 * Tests the file and JSON helpers under the settings: reading with a limit, writing through a .tmp
 * file, typed getters with defaults, and the life of zem_config.json from load to save. The
 * configuration root and its broken mark are shared by the process. A read fills the root or sets
 * the mark, and ZemKeepBrokenConfig must then succeed before the file may be overwritten. Tests
 * that edit the root directly clear it first and last, because the fixture resets only the program
 * folder.
 */
#include "app/config/settings_files.h"

#include <gtest/gtest.h>

#include "app/config/tests/config_test_support.h"
#include "app/base/win32.h"

namespace {

using SettingsFiles = ZemTempProgramDir;

// A parse error fails the test but does not stop it; the caller goes on with an empty object.
picojson::object ParseObject(const std::string& text) {
  picojson::value v;
  std::string err = picojson::parse(v, text);
  EXPECT_TRUE(err.empty()) << err;
  return v.is<picojson::object>() ? v.get<picojson::object>() : picojson::object();
}

TEST_F(SettingsFiles, ConfigDirMakesTheFolderBesideTheProgram) {
  EXPECT_FALSE(Exists(Path(L"Config")));
  // Asking for a path is enough to create the folder; the file itself need not exist.
  EXPECT_EQ(ZemConfigDir(L"Filter.json"), Path(L"Config\\Filter.json"));
  EXPECT_TRUE(Exists(Path(L"Config")));
  EXPECT_EQ(ZemConfigDir(L"x"), Path(L"Config\\x"));  // an existing folder is fine
}

TEST_F(SettingsFiles, ReadFileWithLimitRefusesALargerFileBeforeReading) {
  std::wstring p = Path(L"big.bin");
  Put(p, std::string(300 * 1024, 'a'));
  std::string out = "stale";
  // The limit is inclusive: 300 KB is refused at 256 KB and accepted at exactly 300 KB. A failed
  // read empties the output, so old text cannot pass for content.
  EXPECT_FALSE(ZemReadFile(p, &out, 256 * 1024));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(ZemReadFile(p, &out, 300 * 1024));
  EXPECT_EQ(out.size(), 300u * 1024);
  EXPECT_TRUE(ZemReadFile(p, &out, 0));
  EXPECT_EQ(out.size(), 300u * 1024);
  EXPECT_FALSE(ZemReadFile(Path(L"missing"), &out, 0));
  EXPECT_TRUE(out.empty());
}

TEST_F(SettingsFiles, ReadFileReadsAFileAnotherProgramHoldsOpenForWriting) {
  std::wstring p = Path(L"held.json");
  Put(p, "{\"a\":1}");
  // Sharing has to agree both ways: this handle lets others read, but the reader must also allow
  // for the write access already held here, or its open fails.
  HANDLE h = CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::string out;
  EXPECT_TRUE(ZemReadFile(p, &out, 0));
  EXPECT_EQ(out, "{\"a\":1}");
  CloseHandle(h);
}

TEST_F(SettingsFiles, ALinkPlantedAtTheTemporaryNameIsNotWrittenThrough) {
  std::wstring p = Path(L"l.json");
  std::wstring victim = Path(L"victim.txt");
  Put(victim, "precious");
  // Creating symbolic links needs a privilege or a system setting that the test account may lack.
  if (!CreateSymbolicLinkW((p + L".tmp").c_str(), victim.c_str(), 0)) {
    GTEST_SKIP() << "no symbolic links here";
  }
  // Refused (Windows reports the link), or the link itself removed first
  // (Wine reports its target): never written through.
  bool wrote = ZemWriteFileAtomic(p, "new");
  EXPECT_EQ(Get(victim), "precious");
  // Both outcomes are allowed, but the result must tell the truth: the target exists exactly when
  // true was returned.
  EXPECT_EQ(Exists(p), wrote);
  if (wrote) EXPECT_EQ(Get(p), "new");
}

TEST_F(SettingsFiles, ReadTextFileDropsOnlyALeadingBom) {
  // Only the full three bytes at the start count as a mark. Two of them, or a mark at the end, are
  // content, and a file holding nothing else reads as empty text with success.
  const struct {
    std::string bytes, expected;
  } cases[] = {
      {"\xEF\xBB\xBF{}", "{}"},
      {"\xEF\xBB\xBF", ""},
      {"\xEF\xBB", "\xEF\xBB"},
      {"{}\xEF\xBB\xBF", "{}\xEF\xBB\xBF"},
  };
  for (const auto& c : cases) {
    Put(Path(L"t"), c.bytes);
    std::string out;
    EXPECT_TRUE(ZemReadTextFile(Path(L"t"), &out));
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(SettingsFiles, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  std::wstring p = Path(L"a.json");
  EXPECT_TRUE(ZemWriteFileAtomic(p, "one"));
  EXPECT_EQ(Get(p), "one");
  EXPECT_TRUE(ZemWriteFileAtomic(p, "two\xE4\xB8\xAD"));
  EXPECT_EQ(Get(p), "two\xE4\xB8\xAD");
  EXPECT_TRUE(ZemWriteFileAtomic(p, ""));
  // Get gives "" for a missing file too, so only this check shows that an empty file was written.
  EXPECT_TRUE(Exists(p));
  EXPECT_EQ(Get(p), "");
  EXPECT_FALSE(Exists(p + L".tmp"));
}

TEST_F(SettingsFiles, AtomicWriteOnAReadOnlyTargetFailsAndKeepsIt) {
  std::wstring p = Path(L"ro.json");
  Put(p, "old");
  SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(ZemWriteFileAtomic(p, "new"));
  EXPECT_EQ(Get(p), "old");
  // A failed write has to clear away its temporary file as well.
  EXPECT_FALSE(Exists(p + L".tmp"));
  SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SettingsFiles, AtomicWriteOnALockedTargetFailsAndKeepsIt) {
  std::wstring p = Path(L"locked.json");
  Put(p, "old");
  // Share mode 0 keeps the target from being replaced or deleted while the handle is open.
  HANDLE h = CreateFileW(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ZemWriteFileAtomic(p, "new"));
  EXPECT_FALSE(Exists(p + L".tmp"));
  // The same handle would block the read below, so it is closed first.
  CloseHandle(h);
  EXPECT_EQ(Get(p), "old");
}

TEST_F(SettingsFiles, AtomicWriteMakesTheTemporaryFileAfresh) {
  std::wstring p = Path(L"c.json");
  // A stale, longer temporary file must not leave its tail behind.
  Put(p + L".tmp", std::string(100, 'x'));
  // The stale file is read-only too, so the write has to get past the attribute as well as the old
  // contents.
  SetFileAttributesW((p + L".tmp").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(ZemWriteFileAtomic(p, "ab"));
  EXPECT_EQ(Get(p), "ab");
  // A folder (or link) at the temporary name is refused, the target untouched.
  CreateDirectoryW((p + L".tmp").c_str(), nullptr);
  EXPECT_FALSE(ZemWriteFileAtomic(p, "cd"));
  EXPECT_EQ(Get(p), "ab");
  RemoveDirectoryW((p + L".tmp").c_str());
}

TEST_F(SettingsFiles, AtomicWriteIntoAMissingFolderFails) {
  // Missing parent folders are not created.
  EXPECT_FALSE(ZemWriteFileAtomic(Path(L"no\\such\\f.json"), "x"));
}

TEST_F(SettingsFiles, GettersGiveTheDefaultForAnotherType) {
  picojson::object o = ParseObject(
      R"({"one":1,"t":true,"f":7.9,"n":-7.9,"s":"中文","num":5,"big":1e12,"neg":-3000000000,)"
      R"("i64":9007199254740993,"null":null})");
  // The number 1 is not taken as true: each default comes back unchanged.
  EXPECT_EQ(ZemJsonGetBool(o, "one", false), false);
  EXPECT_EQ(ZemJsonGetBool(o, "one", true), true);
  EXPECT_EQ(ZemJsonGetBool(o, "t", false), true);
  EXPECT_EQ(ZemJsonGetBool(o, "missing", true), true);
  // Fractions are cut toward zero, so -7.9 gives -7 and not -8.
  EXPECT_EQ(ZemJsonGetInt(o, "f", 0), 7);
  EXPECT_EQ(ZemJsonGetInt(o, "n", 0), -7);
  EXPECT_EQ(ZemJsonGetInt(o, "t", 42), 42);
  EXPECT_EQ(ZemJsonGetInt(o, "s", 42), 42);
  EXPECT_EQ(ZemJsonGetInt(o, "null", 42), 42);
  // Numbers outside the int range are held at its ends: 1e12 gives 2147483647 and -3000000000
  // gives -2147483648.
  EXPECT_EQ(ZemJsonGetInt(o, "big", 0), 2147483647);
  EXPECT_EQ(ZemJsonGetInt(o, "neg", 0), -2147483647 - 1);
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. picojson turns a
  // stored integer into a double in place when it is read as one, which would change what is saved
  // later.
  EXPECT_EQ(ZemJsonGetInt(o, "i64", 0), 2147483647);
  EXPECT_EQ(ZemJsonGetString(o, "num", L"d"), L"d");
  EXPECT_EQ(ZemJsonGetString(o, "s", L"d"), L"中文");
  // Reading a number leaves the stored value as it was.
  EXPECT_TRUE(o["i64"].is<int64_t>());
}

TEST_F(SettingsFiles, ConfigObjectReplacesANonObject) {
  ZemConfigRoot().clear();
  ZemConfigSetString("k", "text");
  // The string under k is discarded and an empty object takes its place. The reference points into
  // the root, so a write through o shows up there at once.
  picojson::object& o = ZemConfigObject("k");
  EXPECT_TRUE(o.empty());
  o["x"] = picojson::value(true);
  EXPECT_TRUE(ZemConfigRoot()["k"].get<picojson::object>()["x"].get<bool>());
  EXPECT_EQ(&ZemConfigObject("k"), &o);  // an object stays as it is
  // The argument refers to the very value being replaced, so the setter must not destroy the old
  // one before it has taken the new.
  ZemConfigSetValue("k", ZemConfigRoot()["k"]);  // setting a member to itself
  EXPECT_TRUE(ZemConfigRoot()["k"].is<picojson::object>());
  // This destroys the object that o refers to; o must not be used from here on.
  ZemConfigSetBool("k", false);
  EXPECT_TRUE(ZemConfigRoot()["k"].is<bool>());
  ZemConfigRoot().clear();
}

TEST_F(SettingsFiles, StringArrayKeepsStringsOnly) {
  std::vector<std::wstring> out{L"stale"};
  // The number and the null are skipped but the empty string counts, so four elements give 2. The
  // old content of out is gone.
  EXPECT_EQ(ZemJsonStringArray(R"(["a",1,"",null])", &out), 2);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], L"a");
  EXPECT_EQ(out[1], L"");
  for (const char* bad : {"{}", "[", "x", "", "1"}) {
    EXPECT_EQ(ZemJsonStringArray(bad, &out), 0) << bad;
    EXPECT_TRUE(out.empty());
  }
  // A null pointer is treated like text that is not an array.
  EXPECT_EQ(ZemJsonStringArray(nullptr, &out), 0);
}

TEST_F(SettingsFiles, StringPairsInKeyOrderSkippingContainersAndNull) {
  std::vector<ZemJsonScalar> out;
  // The array, the null and the object are left out, three of six members. The order is that of
  // the sorted keys, so a comes before b although the text has b first.
  ASSERT_TRUE(ZemJsonStringPairs(R"({"b":true,"a":1.5,"c":[],"d":"x","e":null,"f":{}})", &out));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].key, L"a");
  EXPECT_EQ(out[0].kind, ZemJsonScalar::kNumber);
  EXPECT_EQ(out[0].number, 1.5);
  EXPECT_EQ(out[1].key, L"b");
  EXPECT_EQ(out[1].kind, ZemJsonScalar::kBool);
  EXPECT_TRUE(out[1].boolean);
  EXPECT_EQ(out[2].key, L"d");
  EXPECT_EQ(out[2].kind, ZemJsonScalar::kString);
  EXPECT_EQ(out[2].text, L"x");
  for (const char* bad : {"[]", "", "{", "3"}) {
    EXPECT_FALSE(ZemJsonStringPairs(bad, &out)) << bad;
    EXPECT_TRUE(out.empty());
  }
  EXPECT_FALSE(ZemJsonStringPairs(nullptr, &out));
}

TEST_F(SettingsFiles, NoFileAnywhereIsNotBroken) {
  // A missing file leaves an empty root without the mark, so a first start may save at once. The
  // read also creates the Config folder.
  ZemReadConfigFile();
  EXPECT_TRUE(ZemConfigRoot().empty());
  EXPECT_FALSE(ZemConfigBrokenMark());
  EXPECT_TRUE(Exists(Path(L"Config")));
}

TEST_F(SettingsFiles, BrokenContentIsKeptFromMemory) {
  // An empty file, a lone byte order mark and cut-off text do not parse. [1,2] and "text" do, but
  // the top value must be an object, so they count as broken as well.
  const std::string cases[] = {"\xEF\xBB\xBF", "[1,2]", "", "{\"a\":", "\"text\"",
                               std::string(101, '[') + std::string(101, ']')};
  for (const std::string& bytes : cases) {
    PutConfig(bytes);
    ZemReadConfigFile();
    EXPECT_TRUE(ZemConfigBrokenMark()) << bytes;
    EXPECT_TRUE(ZemConfigRoot().empty());
    // Success clears the mark. The .bad file of the round before is replaced, since each round
    // expects its own bytes there.
    EXPECT_TRUE(ZemKeepBrokenConfig());
    EXPECT_FALSE(ZemConfigBrokenMark());
    EXPECT_EQ(Get(ConfigPath(L"zem_config.json.bad")), bytes);
  }
}

TEST_F(SettingsFiles, AnUnreadableFileIsMovedAside) {
  // A folder under the file's name exists but cannot be read as a file.
  CreateDirectoryW(Path(L"Config").c_str(), nullptr);
  CreateDirectoryW(ConfigPath(L"zem_config.json").c_str(), nullptr);
  ZemReadConfigFile();
  EXPECT_TRUE(ZemConfigBrokenMark());
  // No bytes could be read here, so the entry itself is renamed to .bad.
  EXPECT_TRUE(ZemKeepBrokenConfig());
  EXPECT_FALSE(Exists(ConfigPath(L"zem_config.json")));
  EXPECT_TRUE(Exists(ConfigPath(L"zem_config.json.bad")));
}

TEST_F(SettingsFiles, ALockedFileThatCannotBeKeptIsNotOverwritten) {
  PutConfig("{\"keep\":1}");
  HANDLE h = CreateFileW(ConfigPath(L"zem_config.json").c_str(), GENERIC_READ, 0, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ZemReadConfigFile();
  EXPECT_TRUE(ZemConfigBrokenMark());
  // The file can be neither read nor moved, so nothing has been kept. False tells the caller that
  // saving now would destroy the old settings.
  EXPECT_FALSE(ZemKeepBrokenConfig());
  CloseHandle(h);
  EXPECT_EQ(Get(ConfigPath(L"zem_config.json")), "{\"keep\":1}");
}

TEST_F(SettingsFiles, AnOldFileMovesIntoConfig) {
  // The old place is the program folder itself. The file is moved, not copied, and its bytes stay
  // the same.
  Put(Path(L"zem_config.json"), "{\"x\":true}");
  ZemReadConfigFile();
  EXPECT_FALSE(ZemConfigBrokenMark());
  EXPECT_TRUE(ZemJsonGetBool(ZemConfigRoot(), "x", false));
  EXPECT_FALSE(Exists(Path(L"zem_config.json")));
  EXPECT_EQ(Get(ConfigPath(L"zem_config.json")), "{\"x\":true}");
}

TEST_F(SettingsFiles, TheNewFileWinsOverAnOldOne) {
  Put(Path(L"zem_config.json"), "{\"old\":true}");
  PutConfig("\xEF\xBB\xBF{\"new\":true}");
  // Nothing is merged from the old file, and it is left where it was.
  ZemReadConfigFile();
  EXPECT_TRUE(ZemJsonGetBool(ZemConfigRoot(), "new", false));
  EXPECT_FALSE(ZemJsonGetBool(ZemConfigRoot(), "old", false));
  EXPECT_TRUE(Exists(Path(L"zem_config.json")));
}

TEST_F(SettingsFiles, WrittenPrettifiedInKeyOrderWithoutBom) {
  ZemConfigRoot().clear();
  ZemConfigSetString("窗口名称", "中");
  ZemConfigSetBool("a", true);
  ZemConfigObject("b")["n"] = picojson::value(static_cast<int64_t>(3));
  ZemWriteConfigFile();
  // Keys are sorted by their UTF-8 bytes, so the Chinese key follows the ASCII ones although it
  // was set first. The text ends with a line break.
  EXPECT_EQ(Get(ConfigPath(L"zem_config.json")),
            "{\n  \"a\": true,\n  \"b\": {\n    \"n\": 3\n  },\n  \"窗口名称\": \"中\"\n}\n");
  ZemConfigRoot().clear();
}

TEST_F(SettingsFiles, PrettyFormIsPicojsonsOwn) {
  picojson::value v;
  std::string text =
      R"({"a/b":"x\\y/z\"q\u0001\u007f\t\n\r\b\f","中":[],"o":{},"n":[1,-2.5,1e300,null,true,)"
      R"(false,12345678901234],"deep":[[{"k":[{}]}],[]],"":""})";
  ASSERT_TRUE(picojson::parse(v, text).empty());
  // The expected text comes from picojson itself, so a difference in escapes, numbers or nesting
  // shows up here without a hand-written copy.
  EXPECT_EQ(ZemJsonPretty(v), v.serialize(true));
  EXPECT_EQ(ZemJsonPretty(v.get<picojson::object>()), v.serialize(true));
  picojson::value arr(picojson::array{});
  // An empty array stays on one line, followed by the closing line break.
  EXPECT_EQ(ZemJsonPretty(arr), "[]\n");
}

}  // namespace
