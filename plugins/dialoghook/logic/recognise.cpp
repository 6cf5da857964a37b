// Whether a #32770 is an Open, Save or folder dialog, judged by its windows'
// classes, control ids and texts: the file-name box is the best-scoring Edit,
// and the dialog must show a type filter or name an action on its OK button.
#include "plugins/dialoghook/logic/logic.h"

namespace dialoghook {
namespace {

const wchar_t* const kDialogVerbs[] = {L"打开", L"保存", L"选择", L"開啟", L"儲存", L"選取", L"選擇",
                                       L"Open", L"Save", L"Select", L"열기", L"저장", L"선택", L"เปิด",
                                       L"บันทึก", L"เลือก", L"Buka", L"Simpan", L"Pilih"};
const wchar_t* const kFolderPhrases[] = {L"选择文件夹", L"選擇資料夾", L"Select Folder",
                                         L"폴더 선택", L"เลือกโฟลเดอร์", L"Pilih Folder"};
const wchar_t* const kNameLabels[] = {L"文件名", L"檔名", L"檔案名稱", L"File name", L"Name:", L"Name (",
                                      L"(&N)", L"파일 이름", L"이름:", L"ชื่อไฟล์", L"Nama fail"};
const wchar_t* const kDisqualifying[] = {L"WorkerW", L"ReBarWindow32", L"ToolbarWindow32", L"TravelBand",
                                         L"Address Band Root", L"UpBand", L"SeparatorBand",
                                         L"UniversalSearchBand", L"Search Box", L"SearchEditBoxWrapperClass"};
const wchar_t* const kTextInputs[] = {L"Edit", L"ComboBox", L"ComboBoxEx32", L"SearchEditBoxWrapperClass",
                                      L"RichEdit20W", L"RICHEDIT50W", L"SysTreeView32"};

constexpr int kMaxCandidates = 16;
constexpr int kMaxAncestors = 8;
constexpr int kTypeComboScan = 16;

template <size_t N>
bool ContainsAny(const std::wstring& text, const wchar_t* const (&words)[N]) {
  std::wstring lower = LowerText(text);
  for (const wchar_t* w : words) {
    if (lower.find(LowerText(w)) != std::wstring::npos) return true;
  }
  return false;
}

template <size_t N>
bool IsOneOf(const std::wstring& cls, const wchar_t* const (&names)[N]) {
  for (const wchar_t* n : names) {
    if (EqualsNoCase(cls, n)) return true;
  }
  return false;
}

struct Candidate {
  int edit;
  int combo;
  bool direct;
};

int DirectChild(const std::vector<WindowNode>& nodes, int id) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].parent == -1 && nodes[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

bool IsFileTypeCombo(DialogSnapshot& dialog, int node) {
  return node >= 0 && EqualsNoCase(dialog.Nodes()[node].cls, L"ComboBox") &&
         LooksLikeFileType(dialog.ComboSelection(node));
}

}  // namespace

const int kDialogVerbCount = sizeof(kDialogVerbs) / sizeof(kDialogVerbs[0]);
const int kFolderPhraseCount = sizeof(kFolderPhrases) / sizeof(kFolderPhrases[0]);
const int kNameLabelCount = sizeof(kNameLabels) / sizeof(kNameLabels[0]);

bool IsDisqualifyingAncestor(const std::wstring& cls) { return IsOneOf(cls, kDisqualifying); }
bool IsTextInputClass(const std::wstring& cls) { return IsOneOf(cls, kTextInputs); }

Recognition RecogniseDialog(DialogSnapshot& dialog) {
  Recognition r;
  const std::vector<WindowNode>& nodes = dialog.Nodes();

  std::vector<Candidate> candidates;
  for (size_t i = 0; i < nodes.size() && candidates.size() < kMaxCandidates; ++i) {
    if (!nodes[i].visible || !EqualsNoCase(nodes[i].cls, L"Edit")) continue;
    Candidate c{static_cast<int>(i), -1, nodes[i].parent == -1};
    bool dropped = false;
    int a = nodes[i].parent;
    for (int steps = 0; a >= 0 && steps < kMaxAncestors; ++steps, a = nodes[a].parent) {
      if (IsDisqualifyingAncestor(nodes[a].cls)) {
        dropped = true;
        break;
      }
      if (c.combo < 0 && (EqualsNoCase(nodes[a].cls, L"ComboBox") || EqualsNoCase(nodes[a].cls, L"ComboBoxEx32")))
        c.combo = a;
    }
    if (!dropped) candidates.push_back(c);
  }
  if (candidates.empty()) return r;

  int label = -1;
  for (size_t i = 0; i < nodes.size() && label < 0; ++i) {
    if (EqualsNoCase(nodes[i].cls, L"Static") && ContainsAny(dialog.Text(static_cast<int>(i)), kNameLabels))
      label = static_cast<int>(i);
  }

  int best = -1, bestScore = 0;
  for (const Candidate& c : candidates) {
    const WindowNode& e = nodes[c.edit];
    int score = e.id == 1148 ? 8 : e.id == 1152 ? 6 : e.id == 1001 ? 2 : 0;
    if (c.combo >= 0) score += 4;
    if (c.direct) score += 1;
    if (label >= 0) {
      const DockRect& l = nodes[label].rect;
      int centre = (e.rect.top + e.rect.bottom) / 2;
      int labelCentre = (l.top + l.bottom) / 2;
      int gap = centre > labelCentre ? centre - labelCentre : labelCentre - centre;
      if (gap <= 16 && e.rect.left >= l.left) score += 3;
    }
    if (score > bestScore) {
      bestScore = score;
      best = static_cast<int>(&c - candidates.data());
    }
  }
  if (best < 0) return r;

  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].id == 1 && EqualsNoCase(nodes[i].cls, L"Button")) {
      r.okText = dialog.Text(static_cast<int>(i)).substr(0, 127);
      break;
    }
  }
  int tree = DirectChild(nodes, 14145);
  int pickerEdit = DirectChild(nodes, 14148);
  bool classicPicker = tree >= 0 && EqualsNoCase(nodes[tree].cls, L"SysTreeView32") && pickerEdit >= 0 &&
                       EqualsNoCase(nodes[pickerEdit].cls, L"Edit");
  if (!classicPicker) {
    bool filter = IsFileTypeCombo(dialog, DirectChild(nodes, 1136));
    for (int i = 0; !filter && i < kTypeComboScan && i < static_cast<int>(nodes.size()); ++i)
      filter = IsFileTypeCombo(dialog, i);
    if (!filter && !ContainsAny(r.okText, kDialogVerbs)) return r;
  }
  r.isFileDialog = true;
  r.nameEdit = candidates[best].edit;
  r.nameCombo = candidates[best].combo;
  r.score = bestScore;
  r.isSelectFolder = ContainsAny(r.okText, kFolderPhrases);
  r.isFolderPicker = classicPicker || r.isSelectFolder;
  return r;
}

}  // namespace dialoghook
