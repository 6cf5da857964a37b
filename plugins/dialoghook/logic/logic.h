// The file-dialog companion's rules without the platform: texts and their
// tables, the type filter, paths, the docking geometry, dialog recognition
// over a snapshot of the dialog's windows, the typed-key gate and the fill
// steps. Nothing here includes <windows.h>; the platform side hands in what
// it read from the dialog and carries out what these rules decide.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dialoghook {

// ---- Texts ----
std::wstring LowerText(std::wstring text);
bool ContainsNoCase(const std::wstring& haystack, const std::wstring& needle);
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);

// ---- Configuration and languages ----
struct DialogHookConfig {
  bool typeToSearch = true;
  bool autoPopup = true;
  bool dockBeside = true;
  bool typeToExtension = true;
};
// The reply of config.get (`length` bytes); anything unreadable keeps all on.
DialogHookConfig ParseDialogHookConfig(const char* reply, int length);
// Language index 0..5 from a Windows language id, then from a settings.get reply
// ("语言"); an unreadable reply keeps the system's choice.
int LanguageFromLangId(unsigned langId);
int LanguageFromSettings(int systemChoice, const char* reply, int length);
constexpr int kMessageCount = 12;
// The notice of a fill stopped because another dialog came to the front.
constexpr int kMessageAnotherDialog = 11;
// Entry i of the language's table; empty past the table.
const wchar_t* MessageText(int language, int index);
int MessageKind(int index);
// The one fileCtx menu item; copies it with a NUL when it fits into `out`,
// and answers the length (or length + 1 when nothing was written).
int WriteFillMenu(int language, char* out, int outLen);

// ---- Type filter ----
constexpr int kMaxExtensions = 96;
constexpr int kMaxComboEntries = 64;
void ParseFilterPatterns(const std::wstring& entry, std::vector<std::wstring>* list);
std::wstring CollectExtensions(const std::vector<std::wstring>& texts);
// The extension list of a dialog's filter: from the selected entry, else all.
std::wstring ExtensionListFrom(const std::wstring& selected, const std::vector<std::wstring>& entries);
// The non-empty entries among the first 64 of a combo box of `count` entries.
template <typename Read>
std::vector<std::wstring> CollectComboEntries(int count, Read read) {
  std::vector<std::wstring> entries;
  for (int i = 0; i < count && i < kMaxComboEntries; ++i) {
    std::wstring e = read(i);
    if (!e.empty()) entries.push_back(std::move(e));
  }
  return entries;
}
// Whether a combo box's selected entry looks like a file-type filter.
bool LooksLikeFileType(const std::wstring& selectedEntry);
std::vector<std::wstring> SplitExtensionSet(const std::wstring& text);
// A JSON array of strings joined with "|"; false for anything else.
bool JoinJsonStringArray(const char* reply, int length, std::wstring* out);
// The companion's search text: the extension capsule, then the typed text.
std::wstring ComposeCompanionSearch(const std::wstring& extensions, const std::wstring& typed);
extern const wchar_t kFolderExtension[];  // "文件夹"

// ---- Paths ----
std::wstring TrimTrailingSeparators(std::wstring path);
std::wstring TrimForCompare(std::wstring text);
bool AddressShowsFolder(const std::wstring& address, const std::wstring& folder);
// What the address edit receives for a folder: "\" appended unless present.
std::wstring AddressTarget(const std::wstring& folder);
// 1 when the box text names the wanted text, 0 when it differs, -1 when empty.
int NameBoxCompare(const std::wstring& current, const std::wstring& wanted);
// The folder and the name a single path is filled as.
void SplitFillPath(const std::wstring& path, bool isDir, std::wstring* folder, std::wstring* name);

struct FillItem {
  std::wstring path;
  bool isDir = false;
};
// What a selection of the companion turns into.
struct FillPlan {
  enum Kind { kNothing, kFolderDialogWantsFolder, kSingle, kSeveral, kTooLong } kind = kNothing;
  FillItem single;        // kSingle
  std::wstring folder;    // kSeveral: the shared folder, empty when they differ
  std::wstring names;     // kSeveral: quoted names when the folder is shared
  std::wstring fulls;     // kSeveral: quoted full paths
};
// `more`: the selection held further items that were not read; several files
// then cannot fit the name box.
FillPlan PlanSelectionFill(const std::vector<FillItem>& items, bool isSelectFolder, bool isFolderPicker,
                           bool more = false);
// The edit's default limit: a fill text longer than this is not written.
constexpr size_t kMaxFillText = 32767;
// The shortest quoted full path ("X:" quoted, then a blank) takes 7 units, so
// more selected ids than this can never fit the name box.
constexpr int kMaxSelectionRead = 5000;

// ---- Docking ----
struct DockRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
struct DockPlace {
  int x = 0, y = 0, width = 0, height = 0;
  long long area = 0;
};
constexpr int kCompanionMaxWidth = 1200;
DockPlace ComputeDockRect(const DockRect& dialog, const DockRect& work, int cw, int ch, int minW, int minH);

// ---- Recognition ----
// One window below the dialog, in enumeration order (depth first).
struct WindowNode {
  std::wstring cls;
  int id = 0;
  int parent = -1;  // index of the parent node, -1 when the parent is the dialog
  bool visible = true;
  DockRect rect;
};
// What recognition reads lazily from the dialog (texts cost a message each).
class DialogSnapshot {
 public:
  virtual ~DialogSnapshot() = default;
  virtual const std::vector<WindowNode>& Nodes() const = 0;
  virtual std::wstring Text(int node) = 0;
  virtual std::wstring ComboSelection(int node) = 0;
};
struct Recognition {
  bool isFileDialog = false;
  int nameEdit = -1;
  int nameCombo = -1;
  int score = 0;
  bool isFolderPicker = false;
  bool isSelectFolder = false;
  std::wstring okText;
};
bool IsDisqualifyingAncestor(const std::wstring& cls);
bool IsTextInputClass(const std::wstring& cls);
Recognition RecogniseDialog(DialogSnapshot& dialog);
extern const int kDialogVerbCount, kFolderPhraseCount, kNameLabelCount;

// ---- Typed keys ----
bool KeyNeverTypes(unsigned vk);
struct KeyEvent {
  unsigned vk = 0;
  bool down = true;
};
// What the hook sees around one key event.
struct KeyScene {
  bool enabled = true;
  bool fillActive = false;
  bool typeToSearch = true;
  bool modifierHeld = false;   // Ctrl, Alt or a Windows key
  bool haveControl = true;
  uintptr_t foreground = 0;
  uintptr_t tracked = 0;       // the dialog the watcher tracks, 0 for none
  bool focusIsTextInput = false;
  wchar_t typed = 0;           // what the key types, 0 for nothing
  uint32_t now = 0;
};
class KeyGate {
 public:
  // True when the event is swallowed. `post` is called for the first key of a
  // collection and answers whether the message went out.
  template <typename Post>
  bool OnKey(const KeyEvent& key, const KeyScene& scene, Post post) {
    bool start = false;
    bool swallow = Decide(key, scene, &start);
    if (!start) return swallow;
    if (post(scene.foreground, scene.typed)) {
      if (key.vk < 256) swallowed_[key.vk] = true;
      return true;
    }
    Drop();
    return false;
  }
  void StopCollecting() {
    collecting_ = false;
    typedInto_ = 0;
  }
  // The companion's search for `dialog`: what was typed into it (or `first`
  // when nothing was), after the dialog's type condition `exts`. Text typed
  // into another dialog, or composed for one, is dropped first; a search
  // already composed for this dialog is kept as it is. The result is taken:
  // it outlives the collecting window. A collection nobody took is cleared
  // there.
  void ComposeFor(uintptr_t dialog, wchar_t first, const std::wstring& exts);
  bool taken() const { return taken_; }
  // What was collected, handed over once.
  std::wstring TakePending() {
    std::wstring out;
    out.swap(pending_);
    taken_ = false;
    owner_ = 0;
    return out;
  }
  // The collection ends and what it held is gone.
  void Drop() {
    StopCollecting();
    pending_.clear();
    taken_ = false;
    owner_ = 0;
  }
  // The companion session of `dialog` ended: what was typed into that dialog
  // or composed for it goes; keys typed into another dialog stay for its own.
  void DropFor(uintptr_t dialog) {
    if (owner_ == 0 || owner_ == dialog) Drop();
  }
  void ClearSwallowed();
  bool swallowed(unsigned vk) const { return vk < 256 && swallowed_[vk]; }
  bool collecting() const { return collecting_; }
  uintptr_t typedInto() const { return typedInto_; }
  std::wstring& pending() { return pending_; }

 private:
  bool Decide(const KeyEvent& key, const KeyScene& scene, bool* start);
  bool collecting_ = false;
  bool taken_ = false;
  uintptr_t typedInto_ = 0;
  uintptr_t owner_ = 0;
  uint32_t firstTick_ = 0;
  bool swallowed_[256] = {};
  std::wstring pending_;
};
constexpr uint32_t kCollectWindowMs = 600;

// The removed-keyboard-hook check's ticks: now, the system's last input, the
// mouse hook's install, the hooks' last calls (lastMouse 0: none yet) and the
// check's last reinstall.
struct HookTimes {
  uint32_t now = 0, lastInput = 0, mouseSince = 0, lastKey = 0, lastMouse = 0, lastReinstall = 0;
};
// Input neither hook saw, not just on its way to one, while the keyboard hook
// has been silent: it was removed. At most once per silence.
bool KeyboardHookLooksRemoved(const HookTimes& t);

// ---- Fill steps ----
// Why a fill ended before it was done, and so where the companion goes.
enum class FillEnd {
  kDialogClosed,   // the fill's dialog is gone: the companion goes with it
  kAnotherDialog,  // another dialog came to the front: the companion moves to it or goes
  kDialogChanged,  // no longer a file dialog: the companion stays, and goes when it closes
};
// The dialog side of a fill, carried out by the platform.
class FillPort {
 public:
  virtual ~FillPort() = default;
  virtual bool DialogAlive() = 0;            // the fill's dialog's window exists
  virtual bool DialogReplaced() { return false; }  // another dialog is tracked now
  virtual bool RefreshDialog() = 0;          // still a file dialog with a name edit
  virtual bool IsFolderPicker() = 0;
  virtual std::wstring ReadAddress() = 0;
  virtual bool Navigate(const std::wstring& folder) = 0;
  virtual bool WriteName(const std::wstring& text) = 0;
  virtual int NameHolds(const std::wstring& text) = 0;
  virtual void FocusNameCombo() = 0;
  virtual void FocusNameEdit() = 0;
  virtual bool PressOk() = 0;
  virtual void Message(int index) = 0;
  virtual void EndFill(FillEnd why) = 0;     // the fill stops; the companion as `why` says
  virtual void ArmTimer() = 0;
  virtual void KillTimer() = 0;
};
struct FillState {
  bool active = false;
  std::wstring folder, name, fullPath, addrBefore;
  int step = 0;
  int retries = 0;
  bool useFullPath = false, pressOk = false, okPressed = false;
  void Clear() { *this = FillState(); }
};
void StartDialogFill(FillState* fill, FillPort& port, const std::wstring& folder, const std::wstring& name,
                     const std::wstring& fullPath, bool isDir, bool pressOk);
void StartFillFromPath(FillState* fill, FillPort& port, const std::wstring& path, bool isDir, bool pressOk);
void StartPlannedFill(FillState* fill, FillPort& port, const FillPlan& plan, bool pressOk);
void AdvanceDialogFill(FillState* fill, FillPort& port);

// ---- Open requests ----
struct OpenRequest {
  long long fileId = -1;
  std::wstring path;
};
// False unless the text is a JSON object naming a file id or a path.
bool ParseOpenRequest(const char* json, OpenRequest* out);
// Repeats of one target within a second are taken without acting.
class RepeatGuard {
 public:
  bool IsRepeat(const std::wstring& target, uint32_t now) const;
  void Remember(const std::wstring& target, uint32_t now) {
    last_ = target;
    tick_ = now;
  }

 private:
  std::wstring last_;
  uint32_t tick_ = 0;
};

}  // namespace dialoghook
