// The registry with in-process modules: which folders a scan admits and in
// what order, every load error, retries, rescans and the exit calls.
#include "app/pluginhost/tests/plugin_fixture.h"

#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

using Registry = PluginHostTest;

// Reads the ids by index, so the result also shows the registry's order.
std::vector<std::wstring> Ids() {
  std::vector<std::wstring> ids;
  for (int32_t i = 0; i < ZemPluginCount(); ++i) ids.push_back(ZemPluginIdAt(i));
  return ids;
}

TEST_F(Registry, ScanAdmitsLowerCaseDigitAndHyphenNamesUpTo48SortedByCodeUnits) {
  // An upper-case letter, an underscore and a letter outside ASCII each keep a folder out. The
  // names are added unsorted so that the order can only come from the scan.
  for (const wchar_t* name : {L"My-Plugin", L"a_b", L"a-b-1", L"b", L"a0", L"a-x", L"ü"}) AddFolder(name, "{}");
  // 49 characters is one too many; the next folder, with 48, is the longest name admitted.
  AddFolder(std::wstring(49, L'x'), "{}");
  AddFolder(std::wstring(48, L'y'), "{}");
  // A plain file has an acceptable name but is not a folder, so it must not show up in the list.
  WriteBytes(plugins_ + L"\\plain-file", "x");
  EXPECT_EQ(ZemPluginIndexById(L"b"), -1);  // not ready before the first scan
  ZemPluginsScan();
  // The hyphen (0x2D) sorts before the digit 0 (0x30), which puts a-x ahead of a0. A sort by
  // language rules could order them differently.
  EXPECT_EQ(Ids(), (std::vector<std::wstring>{L"a-b-1", L"a-x", L"a0", L"b", std::wstring(48, L'y')}));
  // The index inside each handle has to match the record's place in the list, since a plug-in
  // knows itself only through its handle.
  for (int32_t i = 0; i < ZemPluginCount(); ++i) {
    EXPECT_EQ(ZemPluginAt(i)->handle->magic, ZEM_PLUGIN_HANDLE_MAGIC);
    EXPECT_EQ(ZemPluginAt(i)->handle->index, i);
  }
  EXPECT_EQ(ZemPluginIndexById(L"a0"), 2);
  EXPECT_EQ(ZemPluginIndexById(L"A0"), -1);
}

TEST_F(Registry, ManifestProblemsShowOnTheRecord) {
  // Null means no manifest file at all. The record still exists and is invalid, but carries no
  // error text.
  AddFolder(L"none", nullptr);
  AddFolder(L"foo", "{\"标识\":\"Foo\",\"名称\":\"n\"}");
  // A UTF-8 byte order mark ahead of the JSON is skipped and not reported as a syntax error.
  AddFolder(L"bom", "\xEF\xBB\xBF{\"标识\":\"bom\",\"名称\":\"n\"}");
  AddFolder(L"broken", "{");
  // Four backslashes in the source are two in the JSON and one in the parsed path.
  AddFolder(L"climb", Manifest("climb", "..\\\\x.dll").c_str());
  // The path starts in a subfolder and only then climbs out, so looking at its beginning alone
  // would not catch it.
  AddFolder(L"climb2", Manifest("climb2", "sub\\\\..\\\\..\\\\x.dll").c_str());
  AddFolder(L"sub", Manifest("sub", "sub\\\\x.dll").c_str());
  std::wstring absolute = plugins_ + L"\\abs\\x.dll";
  std::string absUtf8;
  // The path goes into JSON text, so each backslash is doubled and the other characters are
  // converted to UTF-8.
  for (wchar_t c : absolute) absUtf8 += c == L'\\' ? std::string("\\\\") : ZemWideToUtf8(std::wstring(1, c));
  AddFolder(L"abs", Manifest("abs", absUtf8).c_str());
  // The target lies within the plug-ins folder but belongs to another plug-in; only a plug-in's
  // own folder counts.
  AddFolder(L"other", Manifest("other", ZemWideToUtf8(L"..\\\\abs\\\\x.dll")).c_str());
  ZemPluginsScan();
  // No DLL exists in any of these folders. "sub" and "abs" are valid all the same, because a scan
  // judges the path and the load looks for the file.
  struct Case {
    const wchar_t* id;
    bool valid;
    const wchar_t* error;
  } cases[] = {{L"none", false, L""},
               {L"foo", false, L"id 与目录名不一致"},
               {L"bom", true, L""},
               {L"broken", false, L"JSON 语法错误"},
               {L"climb", false, L"动态库 路径越出插件目录"},
               {L"climb2", false, L"动态库 路径越出插件目录"},
               {L"other", false, L"动态库 路径越出插件目录"},
               {L"sub", true, L""},
               {L"abs", true, L""}};
  for (const Case& c : cases) {
    ZemPluginRecord* r = Record(c.id);
    ASSERT_NE(r, nullptr) << ZemWideToUtf8(c.id);
    EXPECT_EQ(r->manifest.valid, c.valid) << ZemWideToUtf8(c.id);
    EXPECT_EQ(r->manifest.error, c.error) << ZemWideToUtf8(c.id);
  }
  // The record is named after the folder, even when the manifest claims a different 标识.
  EXPECT_EQ(Record(L"foo")->id, L"foo");
  EXPECT_EQ(Record(L"sub")->dllPath, plugins_ + L"\\sub\\sub\\x.dll");
  EXPECT_EQ(Record(L"abs")->dllPath, absolute);
  // A refused path is not kept, so nothing later can load from it.
  EXPECT_TRUE(Record(L"climb")->dllPath.empty());
  ZemPluginInfo info;
  ASSERT_TRUE(ZemPluginInfoAt(ZemPluginIndexById(L"none"), &info));
  // With no manifest to give a name, the folder name is shown instead.
  EXPECT_EQ(info.name, L"none");
  EXPECT_FALSE(ZemPluginInfoAt(ZemPluginCount(), &info));
  EXPECT_FALSE(ZemPluginInfoAt(0, nullptr));
}

TEST_F(Registry, StartLoadsEnabledPluginsInOrderWithTheirMarkers) {
  // b is added before a, so the a-then-b order in the log can only come from the sorted registry.
  AddFake("b", {});
  AddFake("a", {});
  AddFake("c", {}, false);
  StartOnThisThread();
  EXPECT_EQ(CallLogText(), "load:a.dll a:GetInfo a:Init load:b.dll b:GetInfo b:Init");
  // Each enabled plug-in sets its own marker three times and then the "done" marker. The disabled
  // c sets none.
  std::vector<std::wstring> want = {L"plugin-trash-sweep", L"plugin-scan",     L"plugin-load:a", L"plugin-load:a", L"plugin-load:a",
                                    L"plugin-load:done", L"plugin-load:b", L"plugin-load:b", L"plugin-load:b",
                                    L"plugin-load:done", L"plugin-scan:done"};
  EXPECT_EQ(FakeMarkers(), want);
  EXPECT_EQ(FakeDimsRebuilds(), 1);
  EXPECT_TRUE(Record(L"a")->loaded);
  EXPECT_FALSE(Record(L"c")->loaded);
  EXPECT_TRUE(ZemPluginIsActive(*Record(L"a")));
  EXPECT_FALSE(ZemPluginIsActive(*Record(L"c")));
  StartOnThisThread();  // once per process
  EXPECT_EQ(FakeDimsRebuilds(), 1);
}

// Every folder carries one defect, so each error can be traced to one check, and the whole set
// shows that a failing plug-in does not stop the ones after it.
TEST_F(Registry, LoadErrors) {
  FakeModule noShutdown;
  noShutdown.noShutdown = true;
  FakeModule abi3;
  abi3.abi = 3;
  FakeModule nullId;
  nullId.nullId = true;
  FakeModule upper;
  // The id differs from the folder name "foo" only in case, and that is enough for a refusal.
  upper.id = "Foo";
  FakeModule nullInfo;
  nullInfo.nullInfo = true;
  FakeModule size16;
  size16.size = 16;
  AddFake("noshut", noShutdown);
  AddFake("abi3", abi3);
  AddFake("nullid", nullId);
  AddFake("foo", upper);
  AddFake("nullinfo", nullInfo);
  AddFake("size16", size16);
  AddFolder(L"missing", Manifest("missing", "missing.dll").c_str());
  Enable(L"missing");
  AddFolder(L"manifest3", "{\"标识\":\"manifest3\",\"名称\":\"n\",\"接口版本\":3,\"动态库\":\"m.dll\"}");
  // The file exists, so the version mismatch in the manifest is the only thing that can be
  // reported here.
  WriteBytes(plugins_ + L"\\manifest3\\m.dll", "x");
  Enable(L"manifest3");
  AddFolder(L"notpe", Manifest("notpe", "notpe.dll").c_str());
  // 4096 bytes of 'Z' are no PE image: the file is found, but the system cannot load it, which
  // gives another error than a missing file.
  WriteBytes(plugins_ + L"\\notpe\\notpe.dll", std::string(4096, 'Z'));
  Enable(L"notpe");
  AddFolder(L"dirdll", Manifest("dirdll", "sub").c_str());
  // The DLL path names a folder. It exists, yet it is reported like a missing file.
  CreateDirectoryW((plugins_ + L"\\dirdll\\sub").c_str(), nullptr);
  Enable(L"dirdll");
  StartOnThisThread();
  struct Case {
    const wchar_t* id;
    const wchar_t* error;
  } cases[] = {{L"noshut", L"缺少固定导出 (GetInfo/Init/Shutdown)"},
               {L"abi3", L"GetInfo 缺失或 ABI/标识不符"},
               {L"nullid", L"GetInfo 缺失或 ABI/标识不符"},
               {L"foo", L"GetInfo 缺失或 ABI/标识不符"},
               {L"nullinfo", L"GetInfo 缺失或 ABI/标识不符"},
               {L"size16", L""},
               {L"missing", L"找不到 DLL 文件"},
               {L"dirdll", L"找不到 DLL 文件"},
               {L"manifest3", L"abi 版本不符 (清单 接口版本 必须与 SDK 头 ZEM_PLUGIN_ABI_VERSION 一致)"},
               {L"notpe", L"DLL 加载失败 (位数不符或依赖缺失)"}};
  for (const Case& c : cases) {
    ZemPluginRecord* r = Record(c.id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->loadError, c.error) << ZemWideToUtf8(c.id);
    // A plug-in counts as loaded exactly when its error text is empty.
    EXPECT_EQ(r->loaded, *c.error == 0) << ZemWideToUtf8(c.id);
    // A failed load does not switch the plug-in off, so the user's choice survives.
    EXPECT_TRUE(r->enabled);
  }
  EXPECT_EQ(CallLogText().find("noshut:GetInfo"), std::string::npos);
  EXPECT_NE(CallLogText().find("size16:Init"), std::string::npos);
  EXPECT_EQ(CallLogText().find("abi3:Init"), std::string::npos);
}

TEST_F(Registry, AFailedInitIsRetriedWithoutLoadingOrGetInfoAgain) {
  FakeModule m;
  m.initResult = -8;
  AddFake("p", m);
  StartOnThisThread();
  EXPECT_EQ(Record(L"p")->loadError, L"Init 返回失败");
  EXPECT_FALSE(Record(L"p")->loaded);
  // Clearing the log leaves only the retries in it, so any new "load:" or GetInfo entry would show
  // up below.
  CallLog().clear();
  std::wstring error;
  EXPECT_FALSE(ZemPluginLoad(Record(L"p"), &error));
  EXPECT_EQ(error, L"Init 返回失败");
  ZemPluginsScan();  // a rescan carries module and bound exports
  EXPECT_FALSE(ZemPluginLoad(Record(L"p"), &error));
  EXPECT_EQ(CallLogText(), "p:Init p:Init");
}

TEST_F(Registry, ARescanKeepsTheLoadedModuleAndMarksAChangedDll) {
  AddFake("p", {});
  StartOnThisThread();
  // This is a copy and not a pointer, because the rescan below may replace the records.
  ZemPluginRecord before = *Record(L"p");
  ZemPluginHandle* handle = before.handle;
  // A newer file on disk.
  HANDLE f = CreateFileW((plugins_ + L"\\p\\p.dll").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  FILETIME later;
  ULARGE_INTEGER t;
  // File times count units of 100 ns, so 10,000,000 make a second and the new time is one minute
  // later.
  t.QuadPart = before.dllTime + 10000000ull * 60;
  later.dwLowDateTime = t.LowPart;
  later.dwHighDateTime = t.HighPart;
  SetFileTime(f, nullptr, nullptr, &later);
  CloseHandle(f);
  // The new folder sorts before p and pushes it from index 0 to 1.
  AddFolder(L"a", Manifest("a", "").c_str());
  ZemPluginsScan();
  ZemPluginRecord* r = Record(L"p");
  EXPECT_TRUE(r->loaded);
  EXPECT_TRUE(r->dllChanged);
  // The record keeps the time of the library in memory, not that of the newer file on disk.
  EXPECT_EQ(r->dllTime, before.dllTime);
  EXPECT_EQ(r->module, before.module);
  // The plug-in was given this pointer in Init and may still hold it, so the handle must stay at
  // its address and only its index may change.
  EXPECT_EQ(r->handle, handle);
  EXPECT_EQ(handle->index, 1);  // a sorts first now
  EXPECT_EQ(CallLogText(), "load:p.dll p:GetInfo p:Init");
}

// A plug-in made of a manifest alone counts as loaded without a module or exports, so code that
// calls exports cannot rely on the loaded flag alone.
TEST_F(Registry, AManifestWithoutDllIsActiveAndNeverCalled) {
  AddFolder(L"nodll", Manifest("nodll", "").c_str());
  Enable(L"nodll");
  StartOnThisThread();
  EXPECT_TRUE(Record(L"nodll")->loaded);
  EXPECT_TRUE(ZemPluginIsActive(*Record(L"nodll")));
  ZemPluginsShutdown();
  EXPECT_TRUE(CallLog().empty());
}

TEST_F(Registry, ExitCallsRunFromTheLastToTheFirstDisabledIncluded) {
  AddFake("a", {});
  AddFake("b", {});
  AddFake("c", {});
  AddFake("d", {}, false);  // never loaded: no exit calls
  StartOnThisThread();
  // Switched off after loading, b still has a live module and so is still owed its exit calls.
  Record(L"b")->enabled = false;
  CallLog().clear();
  // The start set markers of its own; without this the count of three below would include them.
  FakeMarkers().clear();
  ZemPluginsShutdown();
  EXPECT_EQ(CallLogText(), "c:OnHostGone c:Shutdown b:OnHostGone b:Shutdown a:OnHostGone a:Shutdown");
  EXPECT_EQ(FakeMarkers(), std::vector<std::wstring>(3, L"plugin-shutdown"));
}

TEST_F(Registry, AVanishedFolderStillGetsItsExitCalls) {
  AddFake("a", {});
  AddFake("gone", {});
  StartOnThisThread();
  // The handle is fetched now, because the record can no longer be found by id after the rescan.
  ZemPluginHandle* goneHandle = Record(L"gone")->handle;
  CallLog().clear();
  // The folder goes; its module stays loaded.
  std::wstring folder = plugins_ + L"\\gone";
  // RemoveDirectoryW removes only an empty folder, so both files have to go first.
  DeleteFileW((folder + L"\\manifest.json").c_str());
  DeleteFileW((folder + L"\\gone.dll").c_str());
  RemoveDirectoryW(folder.c_str());
  ZemPluginsScan();
  EXPECT_EQ(ZemPluginIndexById(L"gone"), -1);
  EXPECT_EQ(CallLogText(), "gone:OnDisabled");
  // The old pointer can still be passed in after the plug-in has left the registry, and the check
  // answers -1 for it.
  EXPECT_EQ(ZemPluginCheckAnyThread(goneHandle), -1);
  ASSERT_EQ(ZemPluginsDeparted().size(), 1u);
  CallLog().clear();
  ZemPluginsShutdown();
  // Departed modules come after all registered ones, although by name "gone" would have been
  // called before "a".
  EXPECT_EQ(CallLogText(), "a:OnHostGone a:Shutdown gone:OnHostGone gone:Shutdown");
}

TEST_F(Registry, BadManifestsNeverStopTheScan) {
  // 10 << 20 is 10,485,760 characters, well past the read limit noted below.
  std::string huge = "{\"标识\":\"huge\",\"名称\":\"n\",\"简介\":\"" + std::string(10 << 20, 'x') + "\"}";
  AddFolder(L"huge", huge.c_str());
  // The brackets are balanced, but 1000 levels of nesting are refused, and this is reported as a
  // syntax error.
  AddFolder(L"deep", ("{\"名称\":\"n\",\"x\":" + std::string(1000, '[') + std::string(1000, ']') + "}").c_str());
  // 1e300 fits no integer type. It must end as an ordinary version mismatch and not match by some
  // accident of conversion.
  AddFolder(L"big-int", "{\"标识\":\"big-int\",\"名称\":\"n\",\"接口版本\":1e300,\"动态库\":\"b.dll\"}");
  WriteBytes(plugins_ + L"\\big-int\\b.dll", "x");
  Enable(L"big-int");
  AddFake("ok", {});
  StartOnThisThread();
  EXPECT_FALSE(Record(L"huge")->manifest.valid);  // past the 4 MiB read limit: not read
  EXPECT_EQ(Record(L"huge")->manifest.error, L"");
  EXPECT_EQ(Record(L"deep")->manifest.error, L"JSON 语法错误");
  EXPECT_EQ(Record(L"big-int")->loadError, L"abi 版本不符 (清单 接口版本 必须与 SDK 头 ZEM_PLUGIN_ABI_VERSION 一致)");
  EXPECT_TRUE(Record(L"ok")->loaded);
}

TEST_F(Registry, PluginListAndAccessors) {
  ZemPluginListSet(L"x", true);
  ZemPluginListSet(L"", true);
  ZemPluginListSet(L"y", false);
  ZemPluginListSet(L"x", false);
  // Four calls leave two entries: the empty id is ignored, and the second call for x changes its
  // entry in place.
  ASSERT_EQ(ZemPluginListCount(), 2);
  std::wstring id;
  bool on = true;
  ASSERT_TRUE(ZemPluginListAt(0, &id, &on));
  EXPECT_EQ(id, L"x");
  EXPECT_FALSE(on);
  EXPECT_FALSE(ZemPluginListAt(2, &id, &on));
  AddFake("z", {}, false, "\"能力\":[\"hostedSearch\",\"batchRename\"],\"托管标签\":[{\"标签\":\"t\"}]");
  ZemPluginsScan();
  ZemPluginRecord* r = Record(L"z");
  EXPECT_FALSE(r->enabled);  // no entry: disabled
  r->enabled = true;
  // The list and the record are separate. Changing enabled on the record reaches the list only
  // through this call, which appends z as the third entry.
  ZemPluginListSync(*r);
  ASSERT_TRUE(ZemPluginListAt(2, &id, &on));
  EXPECT_EQ(id, L"z");
  EXPECT_TRUE(on);
  std::vector<ZemHostedTag> tags;
  ASSERT_TRUE(ZemPluginHostedTags(0, &tags));
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].owner, L"z");
  EXPECT_FALSE(ZemPluginHostedTags(1, &tags));
  EXPECT_FALSE(ZemPluginExportsTagRequest(0));
  EXPECT_EQ(ZemPluginBatchRenameTarget(), -1);  // not loaded, and no OnCommand
  ZemPluginInfo info;
  ASSERT_TRUE(ZemPluginInfoAt(0, &info));
  EXPECT_TRUE(info.hostedSearch);
  // 0x108 has two bits set, 0x100 and 0x008, one for each of the two capabilities declared.
  EXPECT_EQ(info.caps, 0x108u);
  EXPECT_EQ(info.capabilities, (std::vector<std::wstring>{L"hostedSearch", L"batchRename"}));
}

TEST(TextOps, OutputRule) {
  std::string answer(1000, 'a');
  char buf[1100];
  // Without a usable buffer the answer is the full length, so a caller can ask for the size first
  // and then allocate.
  EXPECT_EQ(ZemCopyOut(nullptr, 50, answer), 1000);
  EXPECT_EQ(ZemCopyOut(buf, 0, answer), 1000);
  memset(buf, 'x', sizeof buf);
  // Exactly 1000 bytes fit and none is left for a terminator, so callers must go by the returned
  // length.
  EXPECT_EQ(ZemCopyOut(buf, 1000, answer), 1000);
  EXPECT_EQ(buf[1000], 'x');  // full: no terminator
  EXPECT_EQ(ZemCopyOut(buf, 1001, answer), 1000);
  EXPECT_EQ(buf[1000], 0);
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(ZemCopyOut(buf, 10, ""), 0);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], 'x');
  // A short buffer returns the bytes copied, 3, and not the length needed. Nothing is written
  // beyond the capacity.
  EXPECT_EQ(ZemCopyOut(buf, 3, answer), 3);
  EXPECT_EQ(buf[3], 'x');
}

TEST(TextOps, JsonQuote) {
  EXPECT_EQ(ZemJsonQuote(std::string("A\x1F\"\\/\xC3\xA9")), "\"A\\u001F\\\"\\\\/\xC3\xA9\"");
  EXPECT_EQ(ZemJsonQuote(std::string("\t\n\r\x7F\x01")), "\"\\t\\n\\r\x7F\\u0001\"");
  EXPECT_EQ(ZemJsonQuote(std::string()), "\"\"");
}

TEST(TextOps, PathInside) {
  std::wstring full;
  // The folder itself is not inside itself, and C:\p\fx only shares its first letters, so the
  // match must end at a separator. Case is ignored, and a forward slash counts as a separator.
  struct Case {
    const wchar_t* path;
    bool inside;
  } cases[] = {{L"x.dll", true},          {L"sub\\x.dll", true},     {L"..\\x.dll", false},
               {L"sub\\..\\..\\x", false}, {L"C:\\p\\f\\y", true},   {L"C:\\P\\F\\y", true},
               {L"C:\\p\\f", false},       {L"C:\\p\\fx\\y", false}, {L"C:\\p\\f/y", true},
               {L"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ZemPluginPathInside(L"C:\\p\\f", c.path, &full), c.inside) << ZemWideToUtf8(c.path);
    // A refusal empties the output, so the path of an earlier case cannot be taken for the result
    // of this one.
    EXPECT_EQ(full.empty(), !c.inside);
  }
  EXPECT_FALSE(ZemPluginPathInside(L"", L"x", &full));
  ASSERT_TRUE(ZemPluginPathInside(L"C:\\p\\f", L"a\\.\\b.dll", &full));
  EXPECT_EQ(full, L"C:\\p\\f\\a\\b.dll");
}

}  // namespace
