// Slot 10: the system's open, save and folder dialogs, owned by the main
// search window. The dialog itself sits behind a runner that tests replace.
#include <shobjidl.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/config/settings_files.h"
#include "app/pluginhost/host_slots.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

std::wstring Member(const picojson::object& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->second.is<std::string>() ? ZemUtf8ToWide(it->second.get<std::string>()) : L"";
}

std::wstring ItemPath(IShellItem* item) {
  PWSTR path = nullptr;
  std::wstring out;
  if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) {
    out = path;
    CoTaskMemFree(path);
  }
  return out;
}

int32_t SystemDialog(const ZemFileDialogRequest& r, std::vector<std::wstring>* paths) {
  const bool save = r.kind == "save";
  IFileDialog* dialog = nullptr;
  HRESULT hr = CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                save ? IID_IFileSaveDialog : IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog));
  if (FAILED(hr) || !dialog) return -8;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  if (save) {
    options |= FOS_OVERWRITEPROMPT | FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM;
  } else {
    options |= FOS_PATHMUSTEXIST | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
    if (r.kind == "folder") options |= FOS_PICKFOLDERS;
    if (r.kind == "files") options |= FOS_ALLOWMULTISELECT;
  }
  dialog->SetOptions(options);
  if (!r.title.empty()) dialog->SetTitle(r.title.c_str());
  if (!r.initialName.empty() && r.kind != "folder") dialog->SetFileName(r.initialName.c_str());
  if (!save) {
    std::vector<COMDLG_FILTERSPEC> specs;
    for (const auto& f : r.filters) specs.push_back({f.first.c_str(), f.second.c_str()});
    if (!specs.empty()) dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    IShellItem* folder = nullptr;
    if (!r.initialDir.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(r.initialDir.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&folder))) &&
        folder) {
      dialog->SetFolder(folder);
      folder->Release();
    }
  }
  if (SUCCEEDED(dialog->Show(r.owner))) {
    if (r.kind == "files") {
      IShellItemArray* items = nullptr;
      if (SUCCEEDED(static_cast<IFileOpenDialog*>(dialog)->GetResults(&items)) && items) {
        DWORD n = 0;
        items->GetCount(&n);
        for (DWORD i = 0; i < n; ++i) {
          IShellItem* item = nullptr;
          if (SUCCEEDED(items->GetItemAt(i, &item)) && item) {
            std::wstring p = ItemPath(item);
            if (!p.empty()) paths->push_back(p);
            item->Release();
          }
        }
        items->Release();
      }
    } else {
      IShellItem* item = nullptr;
      if (SUCCEEDED(dialog->GetResult(&item)) && item) {
        std::wstring p = ItemPath(item);
        if (!p.empty()) paths->push_back(p);
        item->Release();
      }
    }
  }
  dialog->Release();
  return 0;
}

ZemFileDialogRunner g_runner = SystemDialog;

}  // namespace

void ZemFileDialogOptionsRead(const char* json, ZemFileDialogRequest* out) {
  out->title.clear();
  out->initialDir.clear();
  out->initialName.clear();
  out->filters.clear();
  if (!json || !*json) return;
  std::string error;
  picojson::value v = ZemParseJson(json, &error);
  if (!v.is<picojson::object>()) return;
  const picojson::object& o = v.get<picojson::object>();
  out->title = Member(o, "title");
  out->initialDir = Member(o, "initialDir");
  out->initialName = Member(o, "initialName");
  auto filter = o.find("filter");
  if (filter == o.end() || !filter->second.is<picojson::array>()) return;
  for (const picojson::value& row : filter->second.get<picojson::array>()) {
    if (!row.is<picojson::array>()) continue;
    const picojson::array& cells = row.get<picojson::array>();
    if (cells.size() < 2 || !cells[0].is<std::string>() || !cells[1].is<std::string>()) continue;
    out->filters.push_back({ZemUtf8ToWide(cells[0].get<std::string>()), ZemUtf8ToWide(cells[1].get<std::string>())});
  }
}

void ZemSetFileDialogRunnerForTests(ZemFileDialogRunner runner) { g_runner = runner ? runner : SystemDialog; }

int32_t ZemHostFileDialog(ZemPluginHandle* h, const char* kind, const char* optionsJson, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!kind || (strcmp(kind, "file") != 0 && strcmp(kind, "files") != 0 && strcmp(kind, "folder") != 0 &&
                strcmp(kind, "save") != 0))
    return -1;
  ZemSearchWindow* main = ZemPluginWindowMain();
  if (!main) return -4;
  ZemFileDialogRequest request;
  request.kind = kind;
  request.owner = ZemPluginWindowHwnd(main);
  ZemFileDialogOptionsRead(optionsJson, &request);
  std::vector<std::wstring> paths;
  if (int32_t c = g_runner(request, &paths)) return c;
  std::string answer = "{}";
  if (!paths.empty()) {
    if (request.kind == "files") {
      answer = "{\"paths\":[";
      for (size_t i = 0; i < paths.size(); ++i) answer += (i ? "," : "") + ZemJsonQuote(ZemWideToUtf8(paths[i]));
      answer += "]}";
    } else {
      answer = "{\"path\":" + ZemJsonQuote(ZemWideToUtf8(paths[0])) + "}";
    }
  }
  return ZemCopyOut(buf, len, answer);
}
