// The window capture: the host's capture functions inside one UI job (up to
// three attempts while the image keeps growing), the PrintWindow fallback
// with GDI+'s PNG encoder, and the shot attachment of replies.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "plugins/agentgate/capture/capture.h"

namespace agentgate {
namespace {

// One flag per thread, so calls running at the same time don't see each other's permission. A
// thread outside any FileSaveScope reads false.
thread_local bool t_fileSave = false;

// The reply of the capture job: width, LF, height, LF, the PNG bytes.
int CaptureJob(ZemWindowToken token, int target, std::string* reply, std::string* error) {
  // Used twice per attempt: with a null buffer it asks for the size, with a buffer it fetches the
  // bytes. Only the search window capture takes the token.
  auto call = [&](int32_t* w, int32_t* h, char* buf, int32_t len) -> int32_t {
    if (target == kShotSettings) return ExtAs<ZemExt_SettingsCapture_Fn>(Ext::kSettingsCapture)(HostHandle(), w, h, buf, len);
    if (target == kShotMarket) return ExtAs<ZemExt_MarketCapture_Fn>(Ext::kMarketCapture)(HostHandle(), w, h, buf, len);
    return ExtAs<ZemExt_WindowCapture_Fn>(Ext::kWindowCapture)(HostHandle(), token, w, h, buf, len);
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    int32_t w = 0, h = 0;
    int32_t size = call(&w, &h, nullptr, 0);
    if (size < 1) {
      *error = "截图失败: " + HostCodeText(size);
      return size;
    }
    std::string buf(static_cast<size_t>(size), '\0');
    int32_t n = call(&w, &h, &buf[0], size);
    // The size is asked again on the next attempt, as the old one no longer fits.
    if (n == -7) continue;  // the image grew between the two calls
    if (n < 0) {
      *error = "截图失败: " + HostCodeText(n);
      return n;
    }
    // Keeps the append below inside buf even if the second call reports more bytes than it was
    // given room for.
    if (n > size) n = size;
    reply->clear();
    // 32 spare bytes cover the header: two int32 texts of up to 11 characters and two line feeds
    // make 24.
    reply->reserve(static_cast<size_t>(n) + 32);
    *reply += std::to_string(w) + "\n" + std::to_string(h) + "\n";
    reply->append(buf.data(), static_cast<size_t>(n));
    return 0;
  }
  *error = "截图画面持续在变 (动画中?), 稍后重试";
  return -7;
}

// pid is the input of the enumeration; best and area carry the largest match so far from one
// callback to the next.
struct MainWindowSearch {
  DWORD pid;
  HWND best = nullptr;
  long long area = 0;
};

BOOL CALLBACK KeepLargest(HWND w, LPARAM param) {
  auto* s = reinterpret_cast<MainWindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // Every path returns TRUE, because FALSE would end the enumeration before a larger window is
  // seen.
  if (pid != s->pid || !IsWindowVisible(w) || IsIconic(w)) return TRUE;
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  if (wcscmp(cls, L"TolvarWnd") != 0) return TRUE;
  RECT r{};
  GetWindowRect(w, &r);
  // The cast comes before the multiplication, so the product is formed in 64 bits.
  long long area = static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  // The first match is taken whatever its area; later ones must be strictly larger, so on a tie
  // the earlier window stays.
  if (!s->best || area > s->area) {
    s->best = w;
    s->area = area;
  }
  return TRUE;
}

HWND FindHostMainWindow() {
  MainWindowSearch s{GetCurrentProcessId()};
  // EnumWindows returns only after the last callback, so the search state can live on this stack
  // frame.
  EnumWindows(&KeepLargest, reinterpret_cast<LPARAM>(&s));
  return s.best;
}

// Samples every 48th pixel in both directions instead of reading all: 1920 x 1080 needs at most 40
// x 23 = 920 reads. A pixel counts as lit when its channels add up to more than 15, so (5,5,5) is
// still black and (6,5,5) is not.
bool HasNonBlackPixel(HBITMAP bmp, int width, int height) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return true;  // the test cannot run: the image passes
  HGDIOBJ old = SelectObject(dc, bmp);
  bool found = false;
  for (int y = 0; y < height && !found; y += 48) {
    for (int x = 0; x < width; x += 48) {
      COLORREF c = GetPixel(dc, x, y);
      if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) > 15) {
        found = true;
        break;
      }
    }
  }
  // The bitmap is taken out of the DC again because the caller goes on to encode it and then
  // deletes it.
  SelectObject(dc, old);
  DeleteDC(dc);
  return found;
}

// Starts GDI+ on first use. The result is kept, so after a failed start later calls return false
// without another try.
bool EnsureGdiplus() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  });
  return started;
}

bool EncodePng(HBITMAP bmp, std::string* png) {
  if (!EnsureGdiplus()) return false;
  static const CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  IStream* stream = nullptr;
  // TRUE ties the memory block to the stream: the final Release frees both.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream) return false;
  bool ok = false;
  {
    // The inner block ends the life of the GDI+ image before the stream it was saved to is
    // released.
    Gdiplus::Bitmap image(bmp, nullptr);
    if (image.GetLastStatus() == Gdiplus::Ok && image.Save(stream, &kPngEncoder, nullptr) == Gdiplus::Ok) {
      STATSTG st{};
      LARGE_INTEGER zero{};
      // Saving leaves the stream position behind the data, so it must go back to the start before
      // reading. The size limit keeps the length within what one Read call can take.
      if (SUCCEEDED(stream->Stat(&st, STATFLAG_NONAME)) && st.cbSize.QuadPart > 0 &&
          st.cbSize.QuadPart < 0x7fffffff && SUCCEEDED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) {
        png->assign(static_cast<size_t>(st.cbSize.QuadPart), '\0');
        ULONG read = 0;
        ok = SUCCEEDED(stream->Read(&(*png)[0], static_cast<ULONG>(png->size()), &read)) && read > 0;
        // Cuts the text to the bytes really read; a failed read leaves it empty.
        png->resize(ok ? read : 0);
      }
    }
  }
  stream->Release();
  return ok;
}

// The argument as text: a string itself, a boolean "true"/"false", another
// value its JSON text, absent or null the empty text.
std::string LooseText(const Args& args, const char* key, const char* alias) {
  const picojson::value* v = ArgFind(args, key);
  // The alias counts only when the key is absent. A key present with null gives the empty text and
  // hides the alias.
  if (!v && alias) v = ArgFind(args, alias);
  if (!v || v->is<picojson::null>()) return std::string();
  if (v->is<std::string>()) return v->get<std::string>();
  if (v->is<bool>()) return v->get<bool>() ? "true" : "false";
  return v->serialize();
}

// Writes the PNG under shot_path; true with the absolute path in UTF-8.
bool SaveShotFile(const Args& args, const std::string& png, bool fileSaveHeader, std::string* path, std::string* error) {
  // The path, the setting and the request header are checked in this order before the disk is
  // touched, and the first one missing decides the error text.
  std::string given = ArgStrOf(args, "shot_path", "");
  if (given.empty()) {
    *error = "shot=file 需要 shot_path 参数 (保存路径)";
    return false;
  }
  if (!Settings()->allowShotSave) {
    *error = "截图落盘要在 设置-插件-MCP 服务 打开「允许截图落盘」(默认关; 与「允许改磁盘」是两把闸)";
    return false;
  }
  if (!fileSaveHeader) {
    *error = "shot=file 需要请求头 X-File-Save: 1 (防网页跨站驱动写入; curl 加 -H \"X-File-Save: 1\")";
    return false;
  }
  std::wstring wide = Utf8ToWide(given);
  // Only local drive paths: a UNC or device path would reach another host or a device.
  if (wide.size() < 3 || wide[1] != L':' || wide[2] != L'\\') {
    *error = "shot_path 要给本机盘符路径 (如 D:\\pic\\a.png), 不收 UNC/\\\\?\\/\\\\.\\ 路径: " + given;
    return false;
  }
  wchar_t buf[32768];
  // Resolves relative parts and forward slashes, so D:\a\..\b.png becomes D:\b.png. The result can
  // differ from the text checked above, which is why the drive test is repeated on it.
  DWORD n = GetFullPathNameW(wide.c_str(), 32768, buf, nullptr);
  // A return value at or above the buffer size is the length needed, not a length written.
  if (n == 0 || n >= 32768) {
    *error = "shot_path 不是合法路径";
    return false;
  }
  std::wstring full(buf, n);
  if (full.size() < 3 || full[1] != L':' || full[2] != L'\\') {
    *error = "shot_path 要给本机盘符路径 (如 D:\\pic\\a.png), 不收 UNC/\\\\?\\/\\\\.\\ 路径: " + WideToUtf8(full);
    return false;
  }
  if (full.back() == L'\\' || full.back() == L'/') {
    *error = "shot_path 要给文件名, 不是目录: " + WideToUtf8(full);
    return false;
  }
  size_t sep = full.find_last_of(L"\\/");
  size_t dot = full.rfind(L'.');
  // A dot in front of the last separator belongs to a folder: D:\a.b\shot becomes D:\a.b\shot.png.
  if (dot == std::wstring::npos || (sep != std::wstring::npos && dot < sep)) {
    full += L".png";
  } else {
    std::wstring ext = full.substr(dot + 1);
    for (auto& c : ext) c = static_cast<wchar_t>(towlower(c));
    // Another extension is replaced, so D:\x.jpg becomes D:\x.png; one that is png in any letter
    // case stays as typed.
    if (ext != L"png") full = full.substr(0, dot + 1) + L"png";
  }
  size_t from = (full.size() > 2 && full[1] == L':' && full[2] == L'\\') ? 3 : 1;
  // Creates the parent folders from the outside in: D:\a\b\c.png tries D:\a, then D:\a\b. Results
  // are ignored because an existing folder also reports failure; a folder that is really absent
  // makes CreateFileW fail below.
  for (size_t i = from; i < full.size(); ++i) {
    if (full[i] == L'\\') CreateDirectoryW(full.substr(0, i).c_str(), nullptr);
  }
  *path = WideToUtf8(full);
  // CREATE_NEW makes the existence check and the creation one step, so a file that appears in
  // between is not overwritten.
  HANDLE f = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    // The error code is read first, before building the message can change it.
    DWORD e = GetLastError();
    if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) {
      *error = "shot_path 已存在, 不覆盖别人的文件: " + *path + " (换个文件名)";
    } else {
      *error = "shot_path 无法写入 (路径/权限?): " + *path;
    }
    return false;
  }
  DWORD written = 0;
  BOOL ok = WriteFile(f, png.data(), static_cast<DWORD>(png.size()), &written, nullptr);
  CloseHandle(f);
  if (!ok || written != png.size()) {
    // Removes a partly written file. The handle is closed before this, since it was opened without
    // sharing and would block the delete.
    DeleteFileW(full.c_str());
    *error = "截图写文件失败";
    return false;
  }
  return true;
}

// The member comes with a leading comma and goes in front of the closing brace: {"a":1} and ,"b":2
// give {"a":1,"b":2}. For an empty object the comma is dropped.
void InsertMember(std::string* reply, const std::string& member) {
  if (*reply == "{}") {
    *reply = "{" + member.substr(1) + "}";
    return;
  }
  reply->insert(reply->size() - 1, member);
}

}  // namespace

// Keeps the former value, so nested scopes on one thread restore each other in reverse order. The
// scope must end on the thread that began it.
FileSaveScope::FileSaveScope(bool allowed) : previous_(t_fileSave) { t_fileSave = allowed; }
FileSaveScope::~FileSaveScope() { t_fileSave = previous_; }
bool FileSaveScope::Current() { return t_fileSave; }

bool PrintWindowCapture(std::string* png, int* width, int* height, std::string* error) {
  // Cleared first, so no failure path leaves old image bytes; width and height are written only on
  // success.
  png->clear();
  HWND w = FindHostMainWindow();
  if (!w) {
    *error = "主窗口不可见 (可能在托盘或已关闭); 升级宿主后可走 window.capture 抓隐藏窗";
    return false;
  }
  RECT r{};
  if (!GetWindowRect(w, &r) || r.left >= r.right || r.top >= r.bottom) {
    *error = "窗口尺寸异常";
    return false;
  }
  int cw = r.right - r.left, ch = r.bottom - r.top;
  HDC wdc = GetDC(w);
  if (!wdc) {
    *error = "GetDC 失败";
    return false;
  }
  HDC mem = CreateCompatibleDC(wdc);
  // Made from the window's DC and not from mem: a new memory DC holds a monochrome bitmap, and a
  // bitmap compatible with it would have no colours.
  HBITMAP bmp = CreateCompatibleBitmap(wdc, cw, ch);
  ReleaseDC(w, wdc);
  if (!mem || !bmp) {
    if (mem) DeleteDC(mem);
    if (bmp) DeleteObject(bmp);
    *error = "离屏 DC/位图创建失败";
    return false;
  }
  HGDIOBJ old = SelectObject(mem, bmp);
  BOOL printed = PrintWindow(w, mem, 2 /* PW_RENDERFULLCONTENT */);
  // A bitmap can be selected into only one DC at a time, so it must leave mem before
  // HasNonBlackPixel selects it and GDI+ reads it.
  SelectObject(mem, old);
  DeleteDC(mem);
  if (!printed) {
    DeleteObject(bmp);
    *error = "PrintWindow 失败";
    return false;
  }
  // PrintWindow can report success and still draw nothing, so the pixels decide.
  if (!HasNonBlackPixel(bmp, cw, ch)) {
    DeleteObject(bmp);
    *error = "截到全黑画面 (窗口被虚拟化), 已拒绝返回";
    return false;
  }
  bool ok = EncodePng(bmp, png);
  DeleteObject(bmp);
  if (!ok) {
    png->clear();
    if (error->empty()) *error = "PNG 编码失败";
    return false;
  }
  *width = cw;
  *height = ch;
  return true;
}

bool GrabWindowPng(ZemWindowToken token, int target, std::string* png, int* width, int* height, std::string* error) {
  // The settings and market windows have no fallback, because PrintWindowCapture finds only the
  // main window.
  if (target == kShotSettings && !ExtFn(Ext::kSettingsCapture)) {
    *error = "设置窗截图要宿主的 settings.capture 扩展 API, 当前宿主太旧没有它";
    return false;
  }
  if (target == kShotMarket && !ExtFn(Ext::kMarketCapture)) {
    *error = "商城窗截图要宿主的 market.capture 扩展 API, 当前宿主太旧没有它";
    return false;
  }
  // The fallback runs directly on the calling thread, without a UI job.
  if (target == kShotSearchWindow && !ExtFn(Ext::kWindowCapture)) return PrintWindowCapture(png, width, height, error);
  std::string reply;
  // token and target are captured by value, so the job holds no reference to this frame for them.
  if (!RunOnUiThread(
          "capture", [token, target](std::string* out, std::string* err) { return CaptureJob(token, target, out, err); },
          20000, &reply, error)) {
    return false;
  }
  // Only the first two line feeds are separators. The PNG bytes hold line feeds too, already in
  // their signature, so everything after the second is taken as it is.
  size_t first = reply.find('\n');
  size_t second = first == std::string::npos ? first : reply.find('\n', first + 1);
  if (second == std::string::npos) {
    *error = "截图回包格式异常";
    return false;
  }
  *width = atoi(reply.substr(0, first).c_str());
  *height = atoi(reply.substr(first + 1, second - first - 1).c_str());
  *png = reply.substr(second + 1);
  return true;
}

void AttachShot(const Args& given, std::string* reply, std::string* error, bool fileSaveHeader) {
  // A REST reply attaches its shot outside InvokeOp: its texts (shot_path,
  // echoed in shot_error) are repaired here as there.
  Args repaired;
  // Arguments that are already UTF-8 are used in place; only others are copied. repaired is
  // declared outside the test because args may refer to it until the end.
  const bool utf8 = ArgsAreUtf8(given);
  if (!utf8) repaired = Utf8Args(given);
  const Args& args = utf8 ? given : repaired;
  std::string mode = LooseText(args, "shot", nullptr);
  // ASCII lower-casing lets True and ON pass. A JSON true or 1 arrives here as the text true or 1.
  for (auto& c : mode) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  bool inlineMode = mode == "1" || mode == "true" || mode == "on";
  if (!inlineMode && mode != "file") return;
  // InsertMember writes in front of the last character, so the reply must end in a closing brace.
  // Otherwise it stays unchanged and only the error is set.
  if (reply->empty() || reply->back() != '}') {
    *error = "shot 只能附在 JSON 对象响应后面";
    return;
  }
  std::string t = LooseText(args, "目标", "target");
  // Any other target text, the empty one included, means the search window.
  int target = t == "设置窗" || t == "settings" ? kShotSettings : t == "商城窗" || t == "market" ? kShotMarket : kShotSearchWindow;
  auto token = static_cast<ZemWindowToken>(ArgInt(args, "窗口", "window", 0));
  std::string png, failure;
  int w = 0, h = 0;
  bool ok = GrabWindowPng(token, target, &png, &w, &h, &failure);
  if (!ok && failure.empty()) failure = "截图失败";
  std::string member;
  if (ok && inlineMode) {
    member = ",\"shot\":{\"mime\":\"image/png\",\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) +
             ",\"bytes\":" + std::to_string(png.size()) + ",\"base64\":\"" + Base64Encode(png.data(), png.size()) + "\"}";
  } else if (ok) {
    std::string path;
    // ok is reused: when saving fails, a good capture is reported like a failed one, with a null
    // shot.
    ok = SaveShotFile(args, png, fileSaveHeader, &path, &failure);
    if (ok) {
      member = ",\"shot\":{\"mode\":\"file\",\"mime\":\"image/png\",\"w\":" + std::to_string(w) +
               ",\"h\":" + std::to_string(h) + ",\"bytes\":" + std::to_string(png.size()) + ",\"path\":" +
               JsonQuote(path) + "}";
    }
  }
  if (!ok) {
    // The operation's own reply is kept; the failure is added to it and also handed to the caller.
    member = ",\"shot\":null,\"shot_error\":" + JsonQuote(failure);
    *error = failure;
  }
  InsertMember(reply, member);
}

}  // namespace agentgate
