// The program's own dialogs: the question dialog with its buttons JSON, and
// what the dialogs share (the owner's repaint, whether a window owns an open
// dialog, the engine's error text). Custom-drawn popups through the drawing
// layer in a snapshot of the owner's palette. UI thread only.
#pragma once
#include <string>
#include <vector>

#include "app/ui/render/render_ops.h"

struct HWND__;
typedef HWND__* HWND;

struct ZemDialogButton {
  std::wstring label;
  int style = 0;  // 0 normal, 1 primary, 2 danger
};
// Up to four buttons from [{"text": ..., "style": "primary"|"danger"}, ...];
// always 1..4 (the single primary 通用词.确定 when none is usable).
int ZemParseDialogButtons(const char* json, ZemDialogButton out[4]);

// The question dialog's geometry (client pixels) with the current window's scale.
struct ZemAskLayout {
  float width = 0, height = 0, titleHeight = 0, messageHeight = 0, buttonsTop = 0;
  std::vector<ZemRect> buttons;
};
// Measures with the given formats (title, message, button) on the active back end.
void ZemAskDialogLayout(const std::wstring& title, const std::wstring& message, const ZemDialogButton* buttons,
                        int count, ZemTextFormat* titleFormat, ZemTextFormat* messageFormat,
                        ZemTextFormat* buttonFormat, ZemAskLayout* out);
// The first button holding the point (hover) or the last (press); -1 for none.
int ZemAskButtonAt(const ZemAskLayout& layout, float x, float y, bool last);

// Shows the question and returns the chosen button's index, or -1
// (dismissed, Escape, focus lost, destroyed, or another question running).
int ZemShowAskDialog(HWND owner, const std::wstring& title, const std::wstring& message,
                     const std::string& buttonsJson);
// A question loop is running.
bool ZemAskDialogRunning();
// The open question dialog's window (null when none).
HWND ZemAskDialogWindow();
// ---- Input dialog ----
struct ZemEditBox;
struct ZemInputLayout {
  float width = 0, height = 0, promptHeight = 0;
  ZemRect field{0, 0, 0, 0}, text{0, 0, 0, 0}, ok{0, 0, 0, 0}, cancel{0, 0, 0, 0};
};
void ZemInputDialogLayout(const std::wstring& prompt, ZemTextFormat* promptFormat, ZemInputLayout* out);
// Opens at once; the text comes back as WM_USER+108 to the owner (wParam the
// request code, lParam a new[]'d UTF-16 string on OK, 0 on Cancel), or
// through the waiter when one is set. A second dialog replaces the first silently.
void ZemShowInputDialog(HWND owner, const std::wstring& title, const std::wstring& prompt, const std::wstring& text,
                        int request, const std::wstring& placeholder);
void ZemInputDialogClose(bool ok);
struct ZemInputDialogWaiter {
  std::wstring* result = nullptr;
  bool* done = nullptr;
  bool* confirmed = nullptr;  // OK or Enter, as against a cancel
};
ZemInputDialogWaiter& ZemInputWaiter();
HWND ZemInputDialogWindow();
HWND ZemInputDialogOwner();
const ZemInputLayout& ZemInputDialogCurrentLayout();
ZemEditBox& ZemInputDialogBox();

// ---- Content-read rule dialog ----
struct ZemFileReadRule;
// The limits offered (MB; 0 follows the global limit).
constexpr int kZemRuleLimitChoices[11] = {0, 1, 2, 5, 10, 20, 50, 100, 200, 512, 1024};
struct ZemRuleLayout {
  float width = 0, height = 0;
  ZemRect wildcard{0, 0, 0, 0}, description{0, 0, 0, 0}, limit{0, 0, 0, 0}, ok{0, 0, 0, 0}, cancel{0, 0, 0, 0};
};
void ZemRuleDialogLayout(bool showLimit, ZemRuleLayout* out);
// Edits a rule in its own modal loop; true on OK with a wildcard that is not
// blank, and then (rule not null) the trimmed wildcard and description and
// the chosen limit (0 without the limit row) are stored. False leaves the rule.
bool ZemShowRuleEditDialog(HWND owner, const std::wstring& title, ZemFileReadRule* rule, bool showLimit);
void ZemRuleDialogClose(bool ok);
// 设置.内容搜索限制.上限MB with the number, or 设置.内容搜索限制.跟随全局 for 0.
std::wstring ZemRuleLimitText(int limitMb);
HWND ZemRuleDialogWindow();
// The open dialog's state (tests).
const ZemRuleLayout& ZemRuleDialogCurrentLayout();
const std::wstring& ZemRuleDialogError();
int ZemRuleDialogLimit();
ZemEditBox& ZemRuleDialogBox(int which);  // 0 wildcard, 1 description

// Paints an attached edit box: stores its rectangle and format, and shows the
// caret only while the box is focused and its caret active, focused and on.
struct ZemEditField {
  static void Paint(ZemEditBox* box, ZemRenderTarget* target, const ZemRect& r, ZemTextFormat* format,
                    ZemBrush* text, ZemBrush* selection, ZemBrush* caret, const wchar_t* placeholder,
                    ZemBrush* placeholderBrush, ZemBrush* thumb, ZemBrush* thumbHot);
};

// True while a question or input dialog owned by that window is open.
bool ZemIsModalDialogWindow(HWND window);
// Repaints a window that still exists.
void ZemInvalidateOwner(HWND window);
// The "错误信息" string of a JSON object, else the whole text.
std::wstring ZemJsonErrorText(const std::string& utf8);
