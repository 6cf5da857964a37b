// The window-message IPC server: the hidden DEZAVOZARE_TASKBAR_NOTIFICATION
// window, its messages, the broadcast of DEZAVOZARE_IPC_CREATED, the window
// queries and their LIST/LIST2 replies.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/ipccompat/query/query.h"

namespace ipccompat {

// Server window.
bool CreateIpcServerWindow(bool quiet);
void DestroyIpcServerWindow();
void AllowIpcMessages(HWND window);
// A hidden top-level tool window of a class registered on the program's
// module when missing; null when that fails.
HWND CreateHiddenIpcWindow(const wchar_t* className, WNDPROC procedure);
void BroadcastThread();
LRESULT CALLBACK IpcServerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT HandleCopyData(HWND sender, const COPYDATASTRUCT* data);
LRESULT HandleIpcCommand(WPARAM command, LPARAM argument);
int IsNtfsDriveIndexed(uint32_t drive);

// Window queries.
constexpr size_t kMaxWaitingQueries = 256;
constexpr uint32_t kMaxRecordText = 1u << 20;  // bytes after the header
bool ReadQueryV1(const COPYDATASTRUCT* data, HWND sender, bool wide, IpcQuery* query);
bool ReadQuery2(const COPYDATASTRUCT* data, HWND sender, bool wide, IpcQuery* query);
bool SubmitWindowQuery(IpcQuery query);

// Replies.
struct ItemInfo {
  std::wstring name, path, fullPath, extension;
  uint32_t flags = 0;
  int64_t size = 0;
  int64_t created = 0, modified = 0, accessed = 0;
  uint32_t attributes = 0;
  uint32_t runCount = 0;
  int64_t lastRun = 0;
};
constexpr size_t kMaxReplyBytes = 134217728;
// Thrown by a reply build that would pass kMaxReplyBytes.
struct ReplyTooLarge {};

ItemInfo GetItemInfo(uint32_t fileId, uint32_t requestFlags, bool withRunInfo);
void AppendReplyText(std::vector<uint8_t>* reply, const std::wstring& text, bool wide, bool withLength);
std::vector<uint8_t> BuildListReply(const IpcQuery& query, const std::vector<uint32_t>& ids, int32_t total,
                                    int32_t folderTotal);
std::vector<uint8_t> BuildList2Reply(const IpcQuery& query, const std::vector<uint32_t>& ids, int32_t total,
                                     const IpcQueryResult& result, bool withRunInfo, uint32_t sortType);
std::vector<uint8_t> BuildEmptyReply(const IpcQuery& query, int32_t total = 0);
void SendIpcReply(const IpcQuery& query, const std::vector<uint8_t>& reply);

}  // namespace ipccompat
