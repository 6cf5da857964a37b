#include "app/config/config_model.h"

#include <gtest/gtest.h>

#include "app/config/settings_files.h"
#include "app/config/user_data.h"
#include "app/config/tests/config_test_support.h"
#include "app/config/tests/fake_host.h"
#include "app/base/win32.h"

namespace {

using picojson::array;
using picojson::object;
using picojson::value;

class ConfigModel : public ConfigHostTest {
 protected:
  void Load(const std::string& json) {
    PutConfig(json);
    ZemLoadConfig();
  }
  object Saved() const {
    value v;
    std::string err = picojson::parse(v, Get(ConfigPath(L"zem_config.json")));
    EXPECT_TRUE(err.empty()) << err;
    return v.is<object>() ? v.get<object>() : object();
  }
  static const object& Obj(const object& o, const char* key) {
    static const object empty;
    auto it = o.find(key);
    return it != o.end() && it->second.is<object>() ? it->second.get<object>() : empty;
  }
  static const array& Arr(const object& o, const char* key) {
    static const array empty;
    auto it = o.find(key);
    return it != o.end() && it->second.is<array>() ? it->second.get<array>() : empty;
  }
  static int ColumnIndex(const ZemColumnLayout& l, const char* key) {
    for (int i = 0; i < l.count; ++i) {
      if (l.columns[i].fieldKey == key) return i;
    }
    return -1;
  }

};

TEST_F(ConfigModel, FirstStartWritesOneDefaultWindow) {
  ZemLoadConfig();
  EXPECT_TRUE(Exists(Path(L"Config")));
  EXPECT_FALSE(Exists(ConfigPath(L"zem_config.json.bad")));
  ASSERT_EQ(ZemProfileCount(), 1);
  EXPECT_EQ(ZemProfileAt(0)->windowName, L"默认窗口");
  object saved = Saved();
  ASSERT_EQ(Arr(saved, "窗口").size(), 1u);
  EXPECT_EQ(ZemJsonGetString(Arr(saved, "窗口")[0].get<object>(), "窗口名称", L""), L"默认窗口");
  EXPECT_EQ(ZemJsonGetString(saved, "绘制引擎", L""), L"d2d");
  EXPECT_TRUE(Obj(saved, "重建记忆").count("字段"));
  EXPECT_TRUE(Obj(saved, "文件内容读取限制").count("白名单"));
  EXPECT_EQ(Get(ConfigPath(L"zem_config.json")).back(), '\n');
}

TEST_F(ConfigModel, BrokenFilesAreKeptAndReplacedByTheDefaults) {
  for (const std::string bytes : {"\xEF\xBB\xBF", "[]", "", "{\"窗口\":[", "[{\"a\":1}]"}) {
    ZemResetConfigForTests();
    Load(bytes);
    EXPECT_EQ(Get(ConfigPath(L"zem_config.json.bad")), bytes);
    ASSERT_EQ(ZemProfileCount(), 1);
    EXPECT_EQ(ZemProfileAt(0)->windowName, L"默认窗口");
    EXPECT_EQ(Arr(Saved(), "窗口").size(), 1u);
  }
}

TEST_F(ConfigModel, AnOldFileInTheProgramFolderIsMovedAndInForce) {
  Put(Path(L"zem_config.json"), R"({"窗口":[{"窗口名称":"默认窗口","视图":"details"}]})");
  ZemLoadConfig();
  EXPECT_FALSE(Exists(Path(L"zem_config.json")));
  EXPECT_EQ(main_.view, 2);
  EXPECT_EQ(ZemJsonGetString(Arr(Saved(), "窗口")[0].get<object>(), "视图", L""), L"details");
}

TEST_F(ConfigModel, UnknownMembersSurviveEverySave) {
  Load(R"({"新版本的键":{"a":[1,2,{"b":null}]},"zz":"中文","x":12345678901})");
  ZemSaveConfig();
  ZemSaveConfig();
  object saved = Saved();
  EXPECT_EQ(saved["新版本的键"].serialize(), R"({"a":[1,2,{"b":null}]})");
  EXPECT_EQ(ZemJsonGetString(saved, "zz", L""), L"中文");
  EXPECT_TRUE(saved["x"].is<int64_t>());
  EXPECT_EQ(saved["x"].get<int64_t>(), 12345678901LL);
}

TEST_F(ConfigModel, GlobalSwitchesReadStrictly) {
  Load(R"({"绘制引擎":"GDIPLUS","URL协议启用":1,"资源管理器右键启用":true,"同步性能统计":false})");
  EXPECT_FALSE(ZemGlobals().useGdiPlus);
  EXPECT_FALSE(ZemGlobals().urlProtocol);
  EXPECT_TRUE(ZemGlobals().explorerVerbs);
  EXPECT_TRUE(ZemGlobals().perfLoadSave);
  EXPECT_FALSE(ZemGlobals().perfSync);
  EXPECT_EQ(ZemJsonGetString(Saved(), "绘制引擎", L""), L"d2d");
  ZemResetConfigForTests();
  Load(R"({"绘制引擎":"gdiplus"})");
  EXPECT_TRUE(ZemGlobals().useGdiPlus);
  EXPECT_EQ(ZemConfigDrawingEngine(), 1);
  EXPECT_EQ(ZemJsonGetString(Saved(), "绘制引擎", L""), L"gdiplus");
  ZemConfigSetDrawingEngine(0);
  ZemSaveConfig();
  EXPECT_EQ(ZemJsonGetString(Saved(), "绘制引擎", L""), L"d2d");
}

// The file's write time, after setting it to a fixed old one.
uint64_t WriteTime(const std::wstring& path, bool setOld) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FILETIME t{};
  if (setOld) {
    t.dwHighDateTime = 0x01000000;
    SetFileTime(h, nullptr, nullptr, &t);
  }
  GetFileTime(h, nullptr, nullptr, &t);
  CloseHandle(h);
  return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
}

TEST_F(ConfigModel, AStartRewritesTheFileOnlyWhenItsTextChanges) {
  const std::wstring path = ConfigPath(L"zem_config.json");
  // The fake host fills its column layouts at the first load: the form is fixed from the second.
  ZemLoadConfig();
  ZemLoadConfig();
  const std::string current = Get(path);
  const struct {
    const char* name;
    std::string content;
    bool rewritten;
  } cases[] = {
      {"the current form", current, false},
      {"a retired key", R"({"uiWindows":1,)" + current.substr(1), true},
      {"the current form behind a BOM", "\xEF\xBB\xBF" + current, true},
      {"the current form without its last newline", current.substr(0, current.size() - 1), true},
  };
  for (const auto& c : cases) {
    PutConfig(c.content);
    const uint64_t old = WriteTime(path, true);
    ZemLoadConfig();
    EXPECT_EQ(WriteTime(path, false) != old, c.rewritten) << c.name;
    EXPECT_EQ(Get(path), current) << c.name;
  }
  // A save after an unchanged start writes.
  PutConfig(current);
  ZemLoadConfig();
  const uint64_t old = WriteTime(path, true);
  ZemSaveConfig();
  EXPECT_NE(WriteTime(path, false), old);
}

TEST_F(ConfigModel, LegacyZoomAndModeBecomeEveryWindowsDefault) {
  Load(R"({"页面缩放":12,"搜索模式":"regex","语言":"en","窗口":[{"窗口名称":"默认窗口"},)"
       R"({"窗口名称":"b","页面缩放":30},{"窗口名称":"c","页面缩放":7,"搜索模式":"sql","语言":"ko"}]})");
  ASSERT_EQ(ZemProfileCount(), 3);
  EXPECT_EQ(ZemProfileAt(0)->zoomTenths, 12);
  EXPECT_EQ(ZemProfileAt(1)->zoomTenths, 12);
  EXPECT_EQ(ZemProfileAt(2)->zoomTenths, 7);
  EXPECT_EQ(ZemProfileAt(0)->searchMode, 1);
  EXPECT_EQ(ZemProfileAt(1)->searchMode, 1);
  EXPECT_EQ(ZemProfileAt(2)->searchMode, 2);
  EXPECT_EQ(ZemProfileAt(1)->language, 2);
  EXPECT_EQ(ZemProfileAt(2)->language, 3);
  EXPECT_EQ(main_.zoomTenths, 12);
  object saved = Saved();
  EXPECT_FALSE(saved.count("页面缩放"));
  EXPECT_FALSE(saved.count("搜索模式"));
  EXPECT_FALSE(saved.count("语言"));
  EXPECT_EQ(ZemJsonGetString(Arr(saved, "窗口")[1].get<object>(), "搜索模式", L""), L"regex");
}

TEST_F(ConfigModel, LegacyRectangleMovesIntoTheFirstWindow) {
  Load(R"({"窗口矩形":{"x":10,"y":20},"窗口":[{"窗口名称":"默认窗口"}]})");
  ZemWindowProfile* p = ZemProfileAt(0);
  EXPECT_TRUE(p->hasRect);
  EXPECT_EQ(p->rectX, 10);
  EXPECT_EQ(p->rectY, 20);
  EXPECT_EQ(p->rectWidth, 1250);
  EXPECT_EQ(p->rectHeight, 780);
  EXPECT_EQ(p->rectDpi, 96);
  object saved = Saved();
  EXPECT_FALSE(saved.count("窗口矩形"));
  EXPECT_EQ(ZemJsonGetInt(Obj(Arr(saved, "窗口")[0].get<object>(), "窗口矩形"), "宽", 0), 1250);

  ZemResetConfigForTests();
  Load(R"({"窗口矩形":{"x":10,"y":20},"窗口":[{"窗口矩形":{"横坐标":1,"纵坐标":2}}]})");
  EXPECT_EQ(ZemProfileAt(0)->rectX, 1);
  EXPECT_EQ(ZemProfileAt(0)->rectWidth, 1250);
  int l = 0, t = 0, w = 0, h = 0, dpi = 0;
  EXPECT_TRUE(ZemConfigMainRect(&l, &t, &w, &h, &dpi));
  EXPECT_EQ(l, 1);
  EXPECT_EQ(h, 780);
  ZemResetConfigForTests();
  Load(R"({"窗口矩形":{"x":10}})");
  EXPECT_FALSE(ZemProfileAt(0)->hasRect);
  EXPECT_FALSE(ZemConfigMainRect(&l, &t, &w, &h, &dpi));
}

TEST_F(ConfigModel, AtMostAHundredModesAndNoPrivateOnesBeyond) {
  std::string modes;
  for (int i = 0; i < 150; ++i) {
    if (i) modes += ",";
    modes += "{\"标识\":\"m" + std::to_string(i) + "\",\"名称\":\"n" + std::to_string(i) + "\"}";
  }
  Load("{\"共享搜索模式\":[{\"名称\":\"no id\"},{\"id\":\"legacy\",\"名称\":\"L\"}," + modes +
       "],\"窗口\":[{\"私有搜索模式\":[{\"标识\":\"p\",\"名称\":\"P\"}]}]}");
  ASSERT_EQ(ZemSearchModeCount(), 100);
  EXPECT_EQ(ZemSearchModes()[0].id, L"legacy");
  EXPECT_EQ(ZemSearchModes()[0].kind, L"sql");
  EXPECT_EQ(ZemSearchModes()[99].id, L"m98");
  for (const ZemSearchMode& m : ZemSearchModes()) EXPECT_EQ(m.privateFlag, 0);
  EXPECT_EQ(Arr(Saved(), "共享搜索模式").size(), 100u);
}

TEST_F(ConfigModel, PrivateModesFollowTheirWindow) {
  Load(R"({"窗口":[{"窗口名称":"默认窗口"},{"窗口名称":"工作","私有搜索模式":[)"
       R"({"标识":"a","名称":"A","类型":"regex","模板":"x.*"},7,{"标识":"","名称":"B"}]}]})");
  ASSERT_EQ(ZemSearchModeCount(), 1);
  EXPECT_EQ(ZemSearchModes()[0].owner, L"工作");
  EXPECT_EQ(ZemSearchModes()[0].privateFlag, 1);
  object saved = Saved();
  EXPECT_TRUE(Arr(saved, "共享搜索模式").empty());
  const array& own = Arr(Arr(saved, "窗口")[1].get<object>(), "私有搜索模式");
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].serialize(), R"({"名称":"A","标识":"a","模板":"x.*","简介":"","类型":"regex"})");
  EXPECT_TRUE(Arr(Arr(saved, "窗口")[0].get<object>(), "私有搜索模式").empty());
}

TEST_F(ConfigModel, CapsuleHistoryAndSwitches) {
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += (i ? ",\"v" : "\"v") + std::to_string(i) + "\"";
  Load("{\"胶囊输入历史\":{\"大小\":[" + thirty + "],\"名称\":[\"  报告\\t\",\"\",\"  \",5,"
       "{\"值\":\"x\",\"查询\":\"q\",\"匹配方式\":3},{\"值\":\"y\",\"类型\":\"t\",\"匹配方式\":1}],"
       "\"空\":[\"\"],\"非数组\":\"a\"},"
       "\"胶囊档位设置\":{\"a\":{\"允许搜索记录\":1},\"b\":{\"允许缓存数据\":false},\"c\":3}}");
  auto& h = ZemCapsuleHistory();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[L"大小"].size(), 20u);
  EXPECT_EQ(h[L"大小"][19].value, L"v19");
  ASSERT_EQ(h[L"名称"].size(), 3u);
  EXPECT_EQ(h[L"名称"][0].value, L"报告");
  EXPECT_EQ(h[L"名称"][1].query, L"q");
  EXPECT_EQ(h[L"名称"][1].matchMode, -1);
  EXPECT_EQ(h[L"名称"][2].matchMode, 1);
  auto& d = ZemDimSettings();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[L"b"].allowCache, 0);
  EXPECT_EQ(d[L"b"].allowHistory, -1);
  object saved = Saved();
  EXPECT_EQ(Arr(Obj(saved, "胶囊输入历史"), "名称")[0].serialize(), "\"报告\"");
  EXPECT_EQ(Arr(Obj(saved, "胶囊输入历史"), "名称")[1].serialize(), R"({"值":"x","查询":"q"})");
  EXPECT_EQ(Arr(Obj(saved, "胶囊输入历史"), "名称")[2].serialize(),
            R"({"值":"y","匹配方式":1,"类型":"t"})");
  EXPECT_EQ(Obj(saved, "胶囊档位设置").size(), 1u);
  h.clear();
  d.clear();
  ZemSaveConfig();
  EXPECT_FALSE(Saved().count("胶囊输入历史"));
  EXPECT_FALSE(Saved().count("胶囊档位设置"));
}

TEST_F(ConfigModel, RebuildMemoryFieldsAndOtherMembersKept) {
  Load(R"({"重建记忆":{"已保存":true,"字段":[false],"驱动器":"C,D","其他":1}})");
  const ZemRebuildMemory& rm = ZemRebuildMemoryState();
  EXPECT_TRUE(rm.saved);
  const bool expected[] = {false, true, true, false, false, false, true};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(rm.fields[i], expected[i]) << i;
  EXPECT_EQ(rm.drives, L"C,D");
  object saved = Obj(Saved(), "重建记忆");
  EXPECT_EQ(saved["字段"].serialize(), "[false,true,true,false,false,false,true]");
  EXPECT_TRUE(saved.count("其他"));
  ZemResetConfigForTests();
  Load(R"({"重建记忆":{"字段":[true,1,true,true,true,true,true,true,true]}})");
  const bool second[] = {true, false, true, true, true, true, true};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ZemRebuildMemoryState().fields[i], second[i]) << i;
}

TEST_F(ConfigModel, PlugInAndOrderLists) {
  Load(R"({"状态栏顺序":",a,,b,","插件":[{"标识":"x","启用":true},{"标识":""},3,{"标识":"y"}],)"
       R"("侧栏分组顺序":["g1","",2,"g2"],"侧栏分组折叠":"not an array"})");
  EXPECT_EQ(ZemStatusBarOrderText(), L"a,b");
  ASSERT_EQ(ZemPluginSwitchCount(), 2);
  std::wstring id;
  bool on = false;
  EXPECT_TRUE(ZemPluginSwitchAt(1, &id, &on));
  EXPECT_EQ(id, L"y");
  EXPECT_FALSE(on);
  EXPECT_FALSE(ZemPluginSwitchAt(2, &id, &on));
  ASSERT_EQ(ZemSidebarOrderGet().size(), 2u);
  EXPECT_TRUE(ZemSidebarCollapsedGet().empty());
  object saved = Saved();
  EXPECT_EQ(ZemJsonGetString(saved, "状态栏顺序", L""), L"a,b");
  EXPECT_EQ(saved["插件"].serialize(), R"([{"启用":true,"标识":"x"},{"启用":false,"标识":"y"}])");
  EXPECT_EQ(saved["侧栏分组顺序"].serialize(), R"(["g1","g2"])");
  EXPECT_FALSE(saved.count("侧栏分组折叠"));
  EXPECT_FALSE(saved.count("商城配置分组折叠"));
}

TEST_F(ConfigModel, WindowValuesAreBroughtIntoRange) {
  Load(R"({"窗口":[{"视图":"Details","预览宽度":100,"预览音量":150,"打开评分":7,"侧栏宽度":500,)"
       R"("驱动器进度条":true,"出现位置":12,"时间显示方式":-1,"同音别字容错":1,)"
       R"("搜索设置":{"同音别字容错":3,"支持全拼":0,"区分大小写":true},"快捷键":{"修饰键":0,"虚拟键":0,"Mod":2,"Vk":70},)"
       R"("搜索范围":[{"路径":"D:\\a"},{"路径":""},5,{"路径":"E:\\","递归子目录":false}],)"
       R"("搜索历史":{"通配符":["a","","a","b",3],"SQL":["s"]}},{"搜索历史":["x","y"],"驱动器进度条":false,"预览音量":-5}]})");
  const ZemWindowProfile* p = ZemProfileAt(0);
  EXPECT_EQ(p->view, 1);
  EXPECT_EQ(p->previewWidth, 280);
  EXPECT_EQ(p->previewVolume, 100);
  EXPECT_EQ(p->openRating, 6);
  EXPECT_EQ(p->sidebarWidth, 208);
  EXPECT_EQ(p->driveProgressBar, 1);
  EXPECT_EQ(p->appearPosition, 0);
  EXPECT_EQ(p->timeDisplay, 0);
  EXPECT_EQ(p->matchOptions.homophones, 0);
  EXPECT_TRUE(p->matchOptions.fullPinyin);
  EXPECT_TRUE(p->matchOptions.caseSensitive);
  EXPECT_EQ(p->hotKeyModifiers, 2);
  EXPECT_EQ(p->hotKeyVirtualKey, 70);
  ASSERT_EQ(p->scopeList.size(), 2u);
  EXPECT_TRUE(p->scopeList[0].recursive);
  EXPECT_FALSE(p->scopeList[1].recursive);
  ASSERT_EQ(p->searchHistory[0].size(), 2u);
  EXPECT_EQ(p->searchHistory[0][1], L"b");
  EXPECT_EQ(p->searchHistory[2][0], L"s");
  const ZemWindowProfile* q = ZemProfileAt(1);
  ASSERT_EQ(q->searchHistory[0].size(), 2u);
  EXPECT_EQ(q->driveProgressBar, 0);
  EXPECT_EQ(q->previewVolume, 0);
  // The main window takes profile 0's settings, its hot key and history included.
  EXPECT_EQ(main_.hotKeyVirtualKey, 70);
  EXPECT_EQ(main_.searchHistory[0].size(), 2u);
  EXPECT_EQ(main_.scopeList.size(), 2u);
}

TEST_F(ConfigModel, EveryKeyOfTheWrongTypeGivesTheDefaults) {
  Load(R"({"窗口":[{"皮肤":1,"窗口名称":[],"快捷键":"x","视图":2,"搜索模式":4,"搜索内容":1,)"
       R"("预览":"true","预览宽度":"900","打开评分":true,"搜索设置":[],"搜索范围启用":0,"搜索范围":{},)"
       R"("搜索历史":"a","驱动器进度条":"2","侧栏宽度":null,"页面缩放":"15","语言":2,"窗口矩形":[1,2],)"
       R"("显示字段":"x","置顶":"yes","排序方向":1,"私有搜索模式":{}}],)"
       R"("共享搜索模式":{},"插件":{},"状态栏顺序":3,"胶囊输入历史":[],"重建记忆":"x","文件内容读取限制":[]})");
  ZemWindowProfile defaults;
  const ZemWindowProfile* p = ZemProfileAt(0);
  EXPECT_EQ(p->skin, L"default");
  EXPECT_EQ(p->view, 1);
  EXPECT_EQ(p->searchMode, 0);
  EXPECT_EQ(p->previewWidth, 400);
  EXPECT_EQ(p->openRating, 2);
  EXPECT_EQ(p->zoomTenths, 10);
  EXPECT_EQ(p->language, -1);
  EXPECT_FALSE(p->hasRect);
  EXPECT_FALSE(p->topmost);
  EXPECT_EQ(p->sidebarWidth, 208);
  EXPECT_EQ(p->driveProgressBar, 1);
  EXPECT_EQ(p->listColumns.count, 10);
  EXPECT_EQ(p->detailsColumns.count, 9);
  EXPECT_TRUE(p->matchOptions.emptyShowsAll);
  EXPECT_EQ(ZemSearchModeCount(), 0);
  EXPECT_FALSE(ZemRulesFromConfigMark());
  EXPECT_TRUE(Obj(Saved(), "重建记忆").count("已保存"));
}

TEST_F(ConfigModel, ColumnOrderWidthsAndShownFlags) {
  Load(R"({"窗口":[{"显示字段":{"列表":{"顺序":["文件大小","文件名","文件大小","没有这列",1],)"
       R"("宽度":{"文件名":45,"文件大小":801,"别名":50,"文件夹":800,"统计结果":300},)"
       R"("弹性":{"统计结果":true,"别名":true},"显隐":{"统计结果":true,"创建时间":true,"别名":1}},)"
       R"("详情":{"顺序":["统计结果","文件名"]}}}]})");
  const ZemColumnLayout& l = ZemProfileAt(0)->listColumns;
  ASSERT_EQ(l.count, 10);
  const char* order[] = {"统计结果", "文件大小", "文件名", "别名", "文件夹",
                         "文件评分", "修改时间", "创建时间", "访问时间", "文件属性"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(l.columns[i].fieldKey, order[i]) << i;
  EXPECT_EQ(l.columns[ColumnIndex(l, "文件名")].width, 120);
  EXPECT_EQ(l.columns[ColumnIndex(l, "文件大小")].width, 100);
  EXPECT_EQ(l.columns[ColumnIndex(l, "别名")].width, 50);
  EXPECT_EQ(l.columns[ColumnIndex(l, "文件夹")].width, 800);
  EXPECT_EQ(l.columns[0].width, 300);
  EXPECT_TRUE(l.columns[0].stretch);
  EXPECT_FALSE(l.columns[0].shown);  // a fixed column's shown flag is ignored
  EXPECT_TRUE(l.columns[ColumnIndex(l, "创建时间")].shown);
  EXPECT_TRUE(l.columns[ColumnIndex(l, "别名")].shown);
  const ZemColumnLayout& d = ZemProfileAt(0)->detailsColumns;
  EXPECT_EQ(d.columns[0].fieldKey, "统计结果");
  EXPECT_EQ(d.columns[1].fieldKey, "文件名");
  object doc = Saved();
  object list = Obj(Obj(Arr(doc, "窗口")[0].get<object>(), "显示字段"), "列表");
  EXPECT_EQ(Obj(list, "宽度").size(), 10u);
  EXPECT_EQ(Obj(list, "显隐").size(), 9u);
  EXPECT_FALSE(Obj(list, "显隐").count("统计结果"));
  EXPECT_FALSE(Obj(list, "弹性").count("统计结果"));
  EXPECT_EQ(Arr(list, "顺序")[1].get<std::string>(), "文件大小");
}

TEST_F(ConfigModel, LegacyColumnLayoutIsTheStartingPoint) {
  Load(R"({"列布局":{"orderList":["文件夹"],"wDetails":{"文件名":333}},"窗口":[{}]})");
  EXPECT_EQ(ZemProfileAt(0)->listColumns.columns[1].fieldKey, "文件夹");
  EXPECT_EQ(ZemProfileAt(0)->detailsColumns.columns[1].width, 333);
  EXPECT_TRUE(Saved().count("列布局"));
}

TEST_F(ConfigModel, SaveAndLoadGiveTheSameProfile) {
  ZemLoadConfig();
  main_.name = L"默认窗口";
  main_.view = 4;
  main_.searchMode = 3;
  main_.previewVolume = 0.37f;
  main_.hotKeyModifiers = 3;
  main_.hotKeyVirtualKey = 65;
  main_.language = 1;
  main_.zoomTenths = 15;
  main_.scopeEnabled = true;
  main_.scopeList = {{L"D:\\中文", false}};
  main_.searchHistory[4] = {L"b", L"a"};
  main_.matchOptions.homophones = 2;
  main_.listColumns.columns[2].width = 222;
  main_.searchBoxText = L"上次";
  main_.rectValid = true;
  main_.rect = {5, 6, 700, 500};
  main_.dpiScale = 1.5f;
  ZemSaveConfig();
  ZemWindowProfile before = *ZemProfileAt(0);
  EXPECT_EQ(before.previewVolume, 37);
  EXPECT_EQ(before.rectDpi, 144);
  EXPECT_EQ(before.lastSearchText, L"上次");

  ZemResetConfigForTests();
  FakeWindow fresh;
  host_.windows = {&fresh};
  ZemLoadConfig();
  const ZemWindowProfile* p = ZemProfileAt(0);
  EXPECT_EQ(p->view, 4);
  EXPECT_EQ(p->searchMode, 3);
  EXPECT_EQ(p->previewVolume, 37);
  EXPECT_EQ(p->hotKeyVirtualKey, 65);
  EXPECT_EQ(p->language, 1);
  EXPECT_EQ(p->zoomTenths, 15);
  ASSERT_EQ(p->scopeList.size(), 1u);
  EXPECT_EQ(p->scopeList[0].path, L"D:\\中文");
  EXPECT_EQ(p->searchHistory[4], before.searchHistory[4]);
  EXPECT_EQ(p->matchOptions.homophones, 2);
  EXPECT_EQ(p->listColumns.columns[2].width, 222);
  EXPECT_TRUE(p->hasRect);
  EXPECT_EQ(p->rectWidth, 700);
  EXPECT_EQ(p->rectDpi, 144);
  EXPECT_EQ(p->lastSearchText, L"上次");
  EXPECT_EQ(fresh.scopeJson, R"({"搜索范围":[{"路径":"D:\\中文","递归子目录":false}]})");
  EXPECT_EQ(host_.skinsLoaded.back(), L"default");
}

// A temporary window's profile is neither copied from the window nor
// written: a window bound to the wrong profile could otherwise put its name
// and settings over a saved one at the next save.
TEST_F(ConfigModel, ATransientWindowIsNeitherRefreshedNorWritten) {
  Load(R"({"窗口":[{"窗口名称":"默认窗口"},{"窗口名称":"链接"},{"窗口名称":"后面"}]})");
  FakeWindow linked;
  linked.profileIndex = 1;
  linked.transient = true;
  linked.name = L"临时";
  linked.view = 3;
  host_.windows.push_back(&linked);
  ZemSaveConfig();
  EXPECT_EQ(ZemProfileAt(1)->view, 1);
  EXPECT_EQ(ZemProfileAt(1)->windowName, L"链接");
  object doc = Saved();
  const array& saved = Arr(doc, "窗口");
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(ZemJsonGetString(saved[1].get<object>(), "窗口名称", L""), L"后面");
  host_.windows.pop_back();
  ZemResetConfigForTests();
  ZemLoadConfig();
  ASSERT_EQ(ZemProfileCount(), 2);
  EXPECT_EQ(ZemProfileAt(1)->windowName, L"后面");
}

TEST_F(ConfigModel, AMinimisedWindowKeepsItsSavedRectangle) {
  Load(R"({"窗口":[{"窗口矩形":{"横坐标":1,"纵坐标":2,"宽":3,"高":4,"DPI":120}}]})");
  main_.rectValid = false;
  ZemSaveConfig();
  EXPECT_EQ(ZemProfileAt(0)->rectDpi, 120);
  EXPECT_EQ(ZemProfileAt(0)->rectWidth, 3);
}

TEST_F(ConfigModel, OpenRatingSnaps) {
  const int cases[][2] = {{0, 0}, {-5, 0}, {1, 1}, {3, 2}, {5, 4}, {7, 6}, {13, 12},
                          {29, 20}, {49, 30}, {50, 50}, {1000, 50}};
  for (const auto& c : cases) EXPECT_EQ(ZemSnapOpenRating(c[0]), c[1]) << c[0];
}

TEST_F(ConfigModel, NamesOfViewsAndModes) {
  EXPECT_EQ(ZemViewIndex(L"large"), 4);
  EXPECT_EQ(ZemViewIndex(L"Details"), -1);
  EXPECT_EQ(ZemViewIndexOrList(L"x"), 1);
  EXPECT_EQ(ZemModeIndex(L"lua-exec"), 4);
  EXPECT_EQ(ZemModeIndex(L"REGEX"), 0);
}

TEST_F(ConfigModel, SearchHistoryMovesTextsToTheFrontAndKeepsAThousand) {
  ZemLoadConfig();
  ZemSearchHistoryAdd(L"a", 1);
  ZemSearchHistoryAdd(L"b", 1);
  ZemSearchHistoryAdd(L"a", 1);
  ASSERT_EQ(main_.searchHistory[1].size(), 2u);
  EXPECT_EQ(main_.searchHistory[1][0], L"a");
  ZemSearchHistoryAdd(L"", 1);
  ZemSearchHistoryAdd(L"z", 5);
  ZemSearchHistoryAdd(L"z", -1);
  EXPECT_EQ(main_.searchHistory[1].size(), 2u);
  for (int i = 0; i < 1000; ++i) main_.searchHistory[0].push_back(L"t" + std::to_wstring(i));
  ZemSearchHistoryAdd(L"new", 0);
  ASSERT_EQ(main_.searchHistory[0].size(), 1000u);
  EXPECT_EQ(main_.searchHistory[0][0], L"new");
  EXPECT_EQ(main_.searchHistory[0].back(), L"t998");
  // The change is saved at once.
  object doc = Saved();
  const object& hist = Obj(Arr(doc, "窗口")[0].get<object>(), "搜索历史");
  EXPECT_EQ(Arr(hist, "正则").size(), 2u);
  EXPECT_EQ(Arr(hist, "通配符").size(), 1000u);
  EXPECT_FALSE(hist.count("SQL"));
}

TEST_F(ConfigModel, HugeNumbersAreClampedAndBadTextReplaced) {
  Load("{\"窗口\":[{\"预览宽度\":1e30,\"快捷键\":{\"修饰键\":-99999999999,\"虚拟键\":5},"
       "\"窗口名称\":\"a\xFF\xFE" "b\"}]}");
  EXPECT_EQ(ZemProfileAt(0)->previewWidth, 2147483647);
  EXPECT_EQ(ZemProfileAt(0)->hotKeyModifiers, -2147483647 - 1);
  EXPECT_EQ(ZemProfileAt(0)->windowName.front(), L'a');
  EXPECT_EQ(ZemProfileAt(0)->windowName.back(), L'b');
  EXPECT_EQ(ZemProfileAt(0)->windowName.find(L'\xFFFD'), 1u);
}

TEST_F(ConfigModel, AConfigFolderThatCannotBeMadeGivesDefaultsSilently) {
  // A plain file in the folder's place.
  Put(Path(L"Config"), "x");
  Put(Path(L"zem_config.json"), R"({"窗口":[{"视图":"large"}]})");
  ZemLoadConfig();
  EXPECT_EQ(ZemProfileAt(0)->view, 4);  // read from the old place
  ZemSaveConfig();
  EXPECT_EQ(Get(Path(L"Config")), "x");
  EXPECT_EQ(Get(Path(L"zem_config.json")), R"({"窗口":[{"视图":"large"}]})");
}

}  // namespace

namespace {

TEST_F(ConfigModel, EverySaveWritesTheCurrentStateOfEveryWindow) {
  Load(R"({"窗口":[{"窗口名称":"默认窗口"},{"窗口名称":"b"},{"窗口名称":"c"}]})");
  FakeWindow b;
  b.profileIndex = 1;
  b.name = L"b";
  host_.windows.push_back(&b);
  ZemSaveConfig();
  b.searchHistory[0] = {L"x"};
  ZemSaveConfig();
  ZemProfileAt(2)->sortField = L"文件大小";
  ZemSearchModes().push_back({L"m1", L"私", L"", L"sql", L"t", 1, L"c"});
  ZemSaveConfig();
  object doc = Saved();
  const array& w = Arr(doc, "窗口");
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(Arr(Obj(w[1].get<object>(), "搜索历史"), "通配符").size(), 1u);
  EXPECT_EQ(ZemJsonGetString(w[2].get<object>(), "排序字段", L""), L"文件大小");
  EXPECT_EQ(Arr(w[2].get<object>(), "私有搜索模式").size(), 1u);
  ZemProfileErase(1);
  host_.windows.pop_back();
  ZemSaveConfig();
  doc = Saved();
  ASSERT_EQ(Arr(doc, "窗口").size(), 2u);
  EXPECT_EQ(ZemJsonGetString(Arr(doc, "窗口")[1].get<object>(), "窗口名称", L""), L"c");
  EXPECT_EQ(ZemJsonGetString(Arr(doc, "窗口")[1].get<object>(), "排序字段", L""), L"文件大小");
}

}  // namespace

namespace {

TEST_F(ConfigModel, AHundredMegabyteFileIsReadAndKept) {
  std::string big = "{\"a\":\"" + std::string(100u << 20, 'x');  // never closed
  Load(big);
  ASSERT_EQ(ZemProfileCount(), 1);
  std::string bad = Get(ConfigPath(L"zem_config.json.bad"));
  EXPECT_EQ(bad.size(), big.size());
  EXPECT_TRUE(bad == big);
  EXPECT_LT(Get(ConfigPath(L"zem_config.json")).size(), 100000u);
}

}  // namespace
