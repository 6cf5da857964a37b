// The pure parts of the system bindings: the task XML, the double-Ctrl
// gesture and the clamp of a window move.
#include "app/links/system_utils.h"

namespace {
constexpr unsigned kLeftCtrl = 0xA2, kRightCtrl = 0xA3;
constexpr unsigned kButtonFirst = 0x0201, kButtonLast = 0x020C;  // WM_LBUTTONDOWN .. WM_XBUTTONUP
constexpr unsigned kWheel = 0x020A;
bool IsDoubleClick(unsigned m) { return m == 0x0203 || m == 0x0206 || m == 0x0209 || m == 0x020D; }
}  // namespace

std::wstring ZemXmlEscape(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::wstring ZemAutostartTaskXml(const std::wstring& programPath) {
  const wchar_t* lines[] = {
      L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
      L"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">",
      L"  <RegistrationInfo>",
      nullptr,  // description
      L"  </RegistrationInfo>",
      L"  <Triggers>",
      L"    <LogonTrigger>",
      L"      <Enabled>true</Enabled>",
      L"    </LogonTrigger>",
      L"  </Triggers>",
      L"  <Principals>",
      L"    <Principal id=\"Author\">",
      L"      <LogonType>InteractiveToken</LogonType>",
      L"      <RunLevel>HighestAvailable</RunLevel>",
      L"    </Principal>",
      L"  </Principals>",
      L"  <Settings>",
      L"    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>",
      L"    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>",
      L"    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>",
      L"    <AllowHardTerminate>true</AllowHardTerminate>",
      L"    <StartWhenAvailable>false</StartWhenAvailable>",
      L"    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>",
      L"    <IdleSettings><StopOnIdleEnd>false</StopOnIdleEnd><RestartOnIdle>false</RestartOnIdle></IdleSettings>",
      L"    <AllowStartOnDemand>true</AllowStartOnDemand>",
      L"    <Enabled>true</Enabled>",
      L"    <Hidden>false</Hidden>",
      L"    <RunOnlyIfIdle>false</RunOnlyIfIdle>",
      L"    <WakeToRun>false</WakeToRun>",
      L"    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>",
      L"    <Priority>7</Priority>",
      L"  </Settings>",
      L"  <Actions Context=\"Author\">",
      L"    <Exec>",
      nullptr,  // command
      L"      <Arguments>--autostart</Arguments>",
      L"    </Exec>",
      L"  </Actions>",
      L"</Task>",
  };
  std::wstring xml;
  int blank = 0;
  for (const wchar_t* line : lines) {
    if (line) {
      xml += line;
    } else if (blank++ == 0) {
      xml += L"    <Description>" + ZemXmlEscape(L"Tolvar开机自启动 (登录时触发)") + L"</Description>";
    } else {
      xml += L"      <Command>" + ZemXmlEscape(programPath) + L"</Command>";
    }
    xml += L"\r\n";
  }
  return xml;
}

bool ZemDoubleCtrlKey(ZemDoubleCtrlState* s, unsigned vk, bool down, uint64_t now) {
  if (vk != kLeftCtrl && vk != kRightCtrl) {
    s->otherInputSeen = true;
    if (!s->ctrlDown) s->lastCtrlUpTime = 0;
    return false;
  }
  if (!down) {
    if (s->swallowNextUp) s->swallowNextUp = false;
    else if (!s->otherInputSeen) s->lastCtrlUpTime = now;
    s->ctrlDown = false;
    return false;
  }
  if (s->ctrlDown) return false;  // auto-repeat
  s->ctrlDown = true;
  s->otherInputSeen = false;
  if (s->lastCtrlUpTime != 0 && now - s->lastCtrlUpTime < 500) {
    s->lastCtrlUpTime = 0;
    s->swallowNextUp = true;
    return true;
  }
  return false;
}

void ZemDoubleCtrlMouse(ZemDoubleCtrlState* s, unsigned message) {
  if (message < kButtonFirst || message > kButtonLast || IsDoubleClick(message) || message == kWheel) return;
  s->otherInputSeen = true;
  if (!s->ctrlDown) s->lastCtrlUpTime = 0;
}

ZemClampBox ZemClampWindowBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t curLeft, int32_t curTop,
                              int32_t curWidth, int32_t curHeight, int32_t vx, int32_t vy, int32_t vw, int32_t vh) {
  auto clamp = [](int64_t v, int64_t lo, int64_t hi) { return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v); };
  ZemClampBox b{};
  b.width = width < 1 ? curWidth : width;
  b.width = clamp(b.width < 160 ? 160 : b.width, 0, vw);
  b.height = height < 1 ? curHeight : height;
  b.height = clamp(b.height < 120 ? 120 : b.height, 0, vh);
  b.x = x == kZemKeepPosition ? curLeft : x;
  b.x = clamp(b.x, static_cast<int64_t>(vx) - b.width + 120, static_cast<int64_t>(vx) + vw - 120);
  b.y = y == kZemKeepPosition ? curTop : y;
  b.y = clamp(b.y, static_cast<int64_t>(vy) - b.height + 80, static_cast<int64_t>(vy) + vh - 80);
  return b;
}
