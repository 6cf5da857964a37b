// Runs a sidebar plug-in in the test host (bin\plugin_host.exe): a program
// folder of the test's own with the built plug-in in plugins\<id>\, data
// files put in its data folder, a host script, and the host's output lines
// read back.
#pragma once
#include <functional>
#include <string>
#include <vector>

// One step of a host run in the host's command loop: the action runs in the
// test, then the command line (a call object, or {"host": ...}) goes to the
// host.
struct SidebarHostStep {
  std::function<void()> action;
  std::string command;
};

class SidebarHostRun {
 public:
  explicit SidebarHostRun(const std::wstring& id);
  ~SidebarHostRun();
  // A file in the plug-in's data folder.
  void PutData(const std::wstring& name, const std::string& bytes);
  bool ReadData(const std::wstring& name, std::string* bytes) const;
  // A folder of the test's own for real paths.
  const std::wstring& Scratch() const { return scratch_; }
  // The program folder the host is started with.
  const std::wstring& Program() const { return program_; }
  // The path of a file in the plug-in's data folder.
  std::wstring DataPath(const std::wstring& name) const;
  // Runs the host with the script; its standard output.
  std::string Run(const std::string& script);
  // The same with "loop": true in the script: once the host is in its loop,
  // each step's action runs and its command is sent, the next after the
  // host answered it; the host's input ends after the last.
  std::string RunSteps(const std::string& script, const std::vector<SidebarHostStep>& steps);

 private:
  std::wstring id_, program_, scratch_;
};

// A file held open as another program may hold it until Release or the end
// of the scope, with read sharing only: kWriting with write access too (the
// host can neither read nor replace it), kReading with read access only (the
// host reads it but cannot replace it).
class HeldFile {
 public:
  enum Mode { kWriting, kReading };
  explicit HeldFile(const std::wstring& path, Mode mode = kWriting);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool held() const { return handle_ != nullptr; }
  void Release();

 private:
  void* handle_ = nullptr;
};

// The three ways a change a failed write kept goes on: the file let go,
// then Shutdown; let go, then a command that saves nothing itself; held to
// Shutdown.
struct KeptChangeCase {
  const char* name;
  bool command;  // the plug-in's notice-less command after the release
  bool release;  // let go before the end
  bool writtenBeforeShutdown, writtenAfter;
};
extern const KeptChangeCase kKeptChangeCases[3];
struct KeptChangeRun {
  std::string beforeShutdown;  // the file before Shutdown
  std::string after;           // and after it
  std::string out;
};
// The list's file (bytes `file`) is held for reading (the host reads it,
// cannot replace it) while the change that `change` makes in the test's
// scratch goes to the host; then the case goes on, `command` being the
// plug-in's notice-less command.
KeptChangeRun RunKeptChange(const std::wstring& id, const std::wstring& list, const std::string& file,
                            const std::string& script, const std::function<std::string(SidebarHostRun&)>& change,
                            const KeptChangeCase& c, const std::string& command);
// What differs from the case's outcome: the file before and after Shutdown
// (`saved` once written), the notices (the failed write's warning naming the
// list; held to the end, also the loss) and the loss's log line. Empty when
// nothing does.
std::string KeptChangeMismatch(const KeptChangeRun& run, const KeptChangeCase& c, const std::wstring& list,
                               const std::string& file, const std::string& saved);

// The two starts whose own write fails (a folder by the list's name and the
// suffix in the data folder): a file that is not a list, its .bak blocked;
// a first start, its write blocked.
struct StartWriteCase {
  const char* name;
  const wchar_t* blocked;  // the suffix of the folder's name
  bool notAList;           // else no file at the start
};
extern const StartWriteCase kStartWriteCases[2];
// Such a start (`notAList` the plug-in's bytes that are not a list) and no
// change after it: what differs from nothing told (no loss in a notice or
// the log) and the file as it was. Empty when nothing does.
std::string StartWriteFailureMismatch(const std::wstring& id, const std::wstring& list, const std::string& notAList,
                                      const StartWriteCase& c, const std::string& script);

// Lines of the output that begin with the prefix, less the prefix.
std::vector<std::string> OutputLines(const std::string& out, const std::string& prefix);
// The JSON string at the start of the text, unquoted ("" when none).
std::string Unquote(const std::string& text, size_t* end = nullptr);
// Every text the plug-in handed to sidebar.set, in order.
std::vector<std::string> SidebarPushes(const std::string& out);
// Every write of the data file: its bytes, in order.
std::vector<std::string> DataWrites(const std::string& out, const std::string& name);
// Every notice: its text and kind as "text|kind".
std::vector<std::string> Notices(const std::string& out);
// A JSON string literal of the UTF-8 text, for scripts.
std::string JsonText(const std::string& text);
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
