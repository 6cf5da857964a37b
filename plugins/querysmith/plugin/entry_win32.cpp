// The plug-in's entry points: GDI+ start and stop, the search-box menu, the
// open command, the kw-sql search mode and the skin-change event.
#include <windows.h>
#include <gdiplus.h>

#include <cstring>

#include "plugins/querysmith/plugin/entry.h"
#include "plugins/querysmith/paint/paint.h"
#include "plugins/querysmith/window/window.h"

namespace querysmith {

namespace {

// Connects the host's calls to the builder through the one state that Plugin() returns. PluginInit
// stores the handle, the API table and the GDI+ token there, and PluginShutdown takes the window
// down before it stops GDI+. A keyword search goes into the open builder window or, with none
// open, straight to the host as SQL.
bool g_gdiplusFails = false;

}  // namespace

void SetGdiplusStartFails(bool fails) { g_gdiplusFails = fails; }

void AppendJsonString(const std::string& text, std::string* out) {
  static const char kHex[] = "0123456789abcdef";
  *out += '"';
  for (unsigned char c : text) {
    if (c == '"') {
      *out += "\\\"";
    } else if (c == '\\') {
      *out += "\\\\";
    } else if (c == '\n') {
      *out += "\\n";
    } else if (c < 0x20) {
      *out += "\\u00";
      *out += kHex[c >> 4];
      *out += kHex[c & 15];
    } else {
      *out += static_cast<char>(c);
    }
  }
  *out += '"';
}

std::string SearchBoxMenuJson(ZemWindowToken token) {
  PluginState& st = Plugin();
  std::string json = "[{\"标识\":\"open-sqlgen\",\"文字\":";
  AppendJsonString(WideToUtf8(MenuLabelFor(PickSqlBuilderLanguage(st.builder.platform, token))), &json);
  return json + ",\"顺序\":0}]";
}

int32_t PluginInit(ZemPluginHandle* h, const ZemHostApi* api) {
  PluginState& st = Plugin();
  st.handle = h;
  st.api = api;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  // On failure no token is stored and the host is not bound.
  if (g_gdiplusFails || Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return -8;
  st.gdiplusToken = token;
  BindHost(h, api);
  if (!api) return 0;
  // 16 is the one event that PluginOnEvent acts on.
  if (ZEM_HOST_HAS_SLOT(api, 19) && api->SubscribeEvents) api->SubscribeEvents(h, 16);
  if (ZEM_HOST_HAS_SLOT(api, 23) && api->Log)
    api->Log(h, 1, "querysmith 1.0.0 initialized (GDI+ full custom-draw replica of the original page)");
  return 0;
}

void PluginShutdown() {
  DestroySqlBuilderWindow();
  PluginState& st = Plugin();
  if (st.gdiplusToken) {
    // Resources made with GDI+ must be gone before GdiplusShutdown. Clearing the token afterwards
    // makes a second shutdown skip this block.
    ReleaseWindowResources();
    Gdiplus::GdiplusShutdown(st.gdiplusToken);
    st.gdiplusToken = 0;
  }
}

void PluginOnDisabled() { DestroySqlBuilderWindow(); }

void PluginOnEvent(int32_t event, uint64_t arg1) {
  PluginState& st = Plugin();
  if (event != 16 || !st.window) return;
  // Zero applies to whichever window the builder serves; another window's token is ignored.
  if (arg1 != 0 && arg1 != st.builder.state.windowToken) return;
  LoadSqlBuilderTheme(st.builder.state.windowToken);
  RepaintBuilderWindow();
}

int32_t PluginBuildMenu(const char* place, ZemWindowToken token, char* out, int32_t outSize) {
  if (!place || strcmp(place, "searchBox") != 0) return 0;
  const std::string json = SearchBoxMenuJson(token);
  const int32_t n = static_cast<int32_t>(json.size());
  // A null buffer or zero size only asks for the length, which excludes the terminator. A 60-byte
  // text needs outSize 61; with 60 the call returns -7 and writes nothing.
  if (out && outSize > 0) {
    if (outSize < n + 1) return -7;
    memcpy(out, json.c_str(), json.size() + 1);
  }
  return n;
}

void PluginOnCommand(const char* command, ZemWindowToken token) {
  if (command && strcmp(command, "open-sqlgen") == 0) OpenSqlBuilderWindow(token);
}

int32_t PluginOnSearchMode(const char* mode, ZemWindowToken token, const char* text) {
  // 0 leaves the mode unclaimed. Once it matches, every path returns 1, even for an empty keyword
  // or a failed send.
  if (!mode || strcmp(mode, "kw-sql") != 0) return 0;
  const std::wstring keyword = Utf8ZToWide(text);
  if (keyword.empty()) return 1;
  PluginState& st = Plugin();
  SqlBuilder& b = st.builder;
  LoadFileTypeList(&b);
  const std::wstring sql = FillKeywordTemplate(keyword, KeywordSqlTemplate(b.state.fileTypes));
  if (st.window) {
    // A zero token keeps the search window the builder already had.
    if (token) b.state.windowToken = token;
    SetPreviewSql(&b, sql);
    b.state.statusText = SgText("StatusRun", L"已填入主窗口搜索框并执行 (Tolvar自动识别 SQL)");
    SendSqlToHost(&b);
    RepaintBuilderWindow();
    return 1;
  }
  const std::string u = WideToUtf8(sql);
  if (u.empty() || !st.api || !b.platform) return 1;
  const ZemWindowToken target = token ? token : b.state.windowToken;
  const int32_t r = b.platform->SetSearchText(target, u, "sql", 1);
  // If the host answers -5 to a token the caller passed, the text is sent once more with token 0,
  // and that second result is not checked.
  if (r == -5 && token != 0) b.platform->SetSearchText(0, u, "sql", 1);
  return 1;
}

}  // namespace querysmith
