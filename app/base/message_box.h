// The program's one funnel for message boxes (fatal start-up errors only;
// everything else is a notice). Under tests (ZEM_MESSAGEBOX=record) boxes are
// recorded and answered with ZEM_MESSAGEBOX_ANSWER (IDOK by default), never shown.
#pragma once
#include <string>
#include <vector>

struct HWND__;
typedef HWND__* HWND;

int ZemMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, unsigned type);

struct ZemRecordedBox {
  std::wstring text;
  std::wstring caption;
  unsigned type = 0;
};
void ZemMessageBoxSetRecording(bool on, int answer = 0);
bool ZemMessageBoxIsRecording();
std::vector<ZemRecordedBox> ZemMessageBoxTakeRecorded();
