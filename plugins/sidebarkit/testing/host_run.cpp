#include "plugins/sidebarkit/testing/host_run.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace {

std::wstring ExeDir() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.find_last_of(L"\\/"));
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(h);
  return wrote == bytes.size();
}

void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &fd));
    FindClose(find);
  }
  RemoveDirectoryW(dir.c_str());
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
  return out;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
  return out;
}

SidebarHostRun::SidebarHostRun(const std::wstring& id) : id_(id) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  static int serial = 0;
  program_ = std::wstring(temp) + L"sbhost-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
  RemoveTree(program_);
  CreateDirectoryW(program_.c_str(), nullptr);
  CreateDirectoryW((program_ + L"\\plugins").c_str(), nullptr);
  const std::wstring folder = program_ + L"\\plugins\\" + id;
  CreateDirectoryW(folder.c_str(), nullptr);
  CreateDirectoryW((folder + L"\\data").c_str(), nullptr);
  const std::wstring built = ExeDir() + L"\\..\\plugins\\" + id;
  CopyFileW((built + L"\\" + id + L".dll").c_str(), (folder + L"\\" + id + L".dll").c_str(), FALSE);
  CopyFileW((built + L"\\manifest.json").c_str(), (folder + L"\\manifest.json").c_str(), FALSE);
  scratch_ = program_ + L"\\scratch";
  CreateDirectoryW(scratch_.c_str(), nullptr);
}

SidebarHostRun::~SidebarHostRun() { RemoveTree(program_); }

void SidebarHostRun::PutData(const std::wstring& name, const std::string& bytes) {
  WriteBytes(program_ + L"\\plugins\\" + id_ + L"\\data\\" + name, bytes);
}

std::wstring SidebarHostRun::DataPath(const std::wstring& name) const {
  return program_ + L"\\plugins\\" + id_ + L"\\data\\" + name;
}

bool SidebarHostRun::ReadData(const std::wstring& name, std::string* bytes) const {
  HANDLE h = CreateFileW((program_ + L"\\plugins\\" + id_ + L"\\data\\" + name).c_str(), GENERIC_READ,
                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bytes->clear();
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) bytes->append(buf, got);
  CloseHandle(h);
  return true;
}

std::string SidebarHostRun::Run(const std::string& script) { return RunSteps(script, {}); }

std::string SidebarHostRun::RunSteps(const std::string& script, const std::vector<SidebarHostStep>& steps) {
  const std::wstring scriptPath = program_ + L"\\host.json";
  WriteBytes(scriptPath, script);
  const std::wstring exe = ExeDir() + L"\\plugin_host.exe";
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr, input = nullptr, feed = nullptr;
  if (!CreatePipe(&read, &write, &sa, 0)) return "no pipe";
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  // The steps' commands go to the host's standard input.
  if (!steps.empty() && CreatePipe(&input, &feed, &sa, 0)) SetHandleInformation(feed, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = write;
  si.hStdInput = input ? input : GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::wstring line = L"\"" + exe + L"\" \"" + program_ + L"\" " + id_ + L" \"" + scriptPath + L"\"";
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(read);
    CloseHandle(write);
    if (input) CloseHandle(input);
    if (feed) CloseHandle(feed);
    return "not started";
  }
  CloseHandle(write);
  if (input) CloseHandle(input);
  size_t step = 0;
  // Step i goes once the host is in its loop (i = 0) or answered step i - 1;
  // after the last the input ends, which ends the loop.
  auto feedSteps = [&](const std::string& out) {
    while (feed && step < steps.size()) {
      const std::string ready = step == 0 ? "\nloop\n" : "\nok " + std::to_string(step) + "\n";
      if (("\n" + out).find(ready) == std::string::npos) return;
      if (steps[step].action) steps[step].action();
      const std::string command = steps[step].command + "\n";
      DWORD wrote = 0;
      WriteFile(feed, command.data(), static_cast<DWORD>(command.size()), &wrote, nullptr);
      ++step;
    }
    if (feed && step == steps.size() && ("\n" + out).find("\nok " + std::to_string(step) + "\n") != std::string::npos) {
      CloseHandle(feed);
      feed = nullptr;
    }
  };
  // Read until the host has ended and the pipe is drained: a Wine service
  // started by the host's first call may hold the pipe's other end open.
  std::string out;
  char buf[4096];
  const DWORD deadline = GetTickCount() + 60000;
  for (;;) {
    DWORD avail = 0, got = 0;
    if (!PeekNamedPipe(read, nullptr, 0, nullptr, &avail, nullptr)) break;
    if (avail > 0) {
      if (!ReadFile(read, buf, std::min<DWORD>(avail, sizeof buf), &got, nullptr) || got == 0) break;
      out.append(buf, got);
      feedSteps(out);
      continue;
    }
    if (WaitForSingleObject(pi.hProcess, 10) == WAIT_OBJECT_0) {
      if (PeekNamedPipe(read, nullptr, 0, nullptr, &avail, nullptr) && avail > 0) continue;
      break;
    }
    if (static_cast<int32_t>(deadline - GetTickCount()) < 0) break;
  }
  if (feed) CloseHandle(feed);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(read);
  return out;
}

HeldFile::HeldFile(const std::wstring& path, Mode mode) {
  HANDLE h = CreateFileW(path.c_str(), mode == kWriting ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  handle_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
}

HeldFile::~HeldFile() { Release(); }

void HeldFile::Release() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
}

const KeptChangeCase kKeptChangeCases[3] = {
    {"let go, then Shutdown", false, true, false, true},
    {"let go, then a command", true, true, true, true},
    {"held to Shutdown", false, false, false, false},
};

KeptChangeRun RunKeptChange(const std::wstring& id, const std::wstring& list, const std::string& file,
                            const std::string& script, const std::function<std::string(SidebarHostRun&)>& change,
                            const KeptChangeCase& c, const std::string& command) {
  KeptChangeRun run;
  SidebarHostRun host(id);
  host.PutData(list, file);
  const std::string first = change(host);
  HeldFile held(host.DataPath(list), HeldFile::kReading);
  if (!held.held()) {
    run.out = "the file could not be held";
    return run;
  }
  std::vector<SidebarHostStep> steps = {{nullptr, first}};
  if (c.command) steps.push_back({[&] { held.Release(); }, command});
  steps.push_back({[&] {
                     if (c.release) held.Release();
                     host.ReadData(list, &run.beforeShutdown);
                   },
                   "{\"export\":\"Pump\",\"ms\":1}"});
  std::string looped = script;
  looped.insert(1, "\"loop\":true,");
  run.out = host.RunSteps(looped, steps);
  host.ReadData(list, &run.after);
  return run;
}

std::string KeptChangeMismatch(const KeptChangeRun& run, const KeptChangeCase& c, const std::wstring& list,
                               const std::string& file, const std::string& saved) {
  const std::string name = Utf8(list);
  const std::string lost = "「" + name + "」的改动没保存: 插件关闭前还是没能写进文件, 这些改动丢了";
  std::vector<std::string> notices = {"「" + name +
                                      "」没保存: 数据文件写不进去 (可能被别的程序占着, 或没有写入权限), "
                                      "改动先留着, 下次保存时一起写进文件|2"};
  if (!c.release) notices.push_back(lost + "|2");
  std::string why;
  const std::string& before = c.writtenBeforeShutdown ? saved : file;
  const std::string& after = c.writtenAfter ? saved : file;
  if (run.beforeShutdown != before) why += "before Shutdown the file is " + run.beforeShutdown + ", not " + before + "\n";
  if (run.after != after) why += "after Shutdown the file is " + run.after + ", not " + after + "\n";
  const std::vector<std::string> told = Notices(run.out);
  if (told != notices) {
    why += "notices:";
    for (const std::string& n : told) why += " [" + n + "]";
    why += "\n";
  }
  const bool logged = run.out.find("slot Log 2 \"" + lost + "\"") != std::string::npos;
  if (logged == c.release) why += logged ? "the loss is logged\n" : "the loss is not logged\n";
  return why;
}

const StartWriteCase kStartWriteCases[2] = {
    {"not a list, its .bak blocked", L".bak", true},
    {"a first start, its write blocked", L".tmp", false},
};

std::string StartWriteFailureMismatch(const std::wstring& id, const std::wstring& list, const std::string& notAList,
                                      const StartWriteCase& c, const std::string& script) {
  SidebarHostRun host(id);
  if (c.notAList) host.PutData(list, notAList);
  CreateDirectoryW(host.DataPath(L"").c_str(), nullptr);
  if (!CreateDirectoryW(host.DataPath(list + c.blocked).c_str(), nullptr)) return "the write could not be blocked";
  const std::string out = host.Run(script);
  std::string why;
  if (out.find("丢了") != std::string::npos) why += "a loss is told\n";
  for (const std::string& n : Notices(out)) why += "notice [" + n + "]\n";
  std::string now;
  const bool there = host.ReadData(list, &now);
  if (there != c.notAList || (there && now != notAList)) why += "the file is " + (there ? now : "gone") + "\n";
  return why.empty() ? why : why + out;
}

std::vector<std::string> OutputLines(const std::string& out, const std::string& prefix) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(at, end - at);
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line.substr(prefix.size()));
    at = end + 1;
  }
  return lines;
}

std::string Unquote(const std::string& text, size_t* end) {
  std::string out;
  if (text.empty() || text[0] != '"') return out;
  size_t i = 1;
  for (; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'n') out += '\n';
    else if (c == 'r') out += '\r';
    else if (c == 't') out += '\t';
    else if (c == 'b') out += '\b';
    else if (c == 'f') out += '\f';
    else if (c == 'u' && i + 4 < text.size()) {
      const unsigned v = static_cast<unsigned>(strtoul(text.substr(i + 1, 4).c_str(), nullptr, 16));
      i += 4;
      unsigned cp = v;
      if (v >= 0xD800 && v <= 0xDBFF && i + 6 < text.size() && text[i + 1] == '\\' && text[i + 2] == 'u') {
        const unsigned lo = static_cast<unsigned>(strtoul(text.substr(i + 3, 4).c_str(), nullptr, 16));
        cp = 0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00);
        i += 6;
      }
      if (cp < 0x80) {
        out += static_cast<char>(cp);
      } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 63));
      } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 63));
        out += static_cast<char>(0x80 | (cp & 63));
      } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 63));
        out += static_cast<char>(0x80 | ((cp >> 6) & 63));
        out += static_cast<char>(0x80 | (cp & 63));
      }
    } else {
      out += c;
    }
  }
  if (end) *end = i + 1;
  return out;
}

std::vector<std::string> SidebarPushes(const std::string& out) {
  std::vector<std::string> texts;
  for (const std::string& l : OutputLines(out, "ext sidebar.set ")) texts.push_back(Unquote(l));
  return texts;
}

std::vector<std::string> DataWrites(const std::string& out, const std::string& name) {
  std::vector<std::string> texts;
  for (const std::string& l : OutputLines(out, "slot DataWrite ")) {
    size_t end = 0;
    if (Unquote(l, &end) != name) continue;
    const size_t bytes = l.find(' ', end + 1);
    if (bytes != std::string::npos) texts.push_back(Unquote(l.substr(bytes + 1)));
  }
  return texts;
}

std::vector<std::string> Notices(const std::string& out) {
  std::vector<std::string> texts;
  for (const std::string& l : OutputLines(out, "slot ShowToast ")) {
    const size_t q = l.find(' ');
    size_t end = 0;
    const std::string text = Unquote(l.substr(q + 1), &end);
    texts.push_back(text + "|" + l.substr(q + 1 + end + 1));
  }
  return texts;
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}
