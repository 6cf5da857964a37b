// The named-pipe IPC3 server: the listening instances on the two pipe names,
// one thread per connection, the message framing and packed lengths, the
// search requests handed to the query worker and their replies, the other
// commands and the pipe's part of the status line.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/ipccompat/query/query.h"

namespace ipccompat {

constexpr uint32_t kMaxPipePayload = 1048576;
constexpr size_t kMaxPipeReplyBody = 134217720;  // 8 less than 128 MiB
constexpr uint32_t kMaxPipeSearchText = 1048576;
constexpr uint64_t kMaxPipeSorts = 64;
constexpr uint64_t kMaxPipeProperties = 4096;
constexpr uint32_t kPipe64BitCounts = 0x4000;

// Raised by a writer whose bytes would pass the reply byte budget.
struct PipeBudgetError {};

struct PipeProperty {
  uint32_t id = 0, flags = 0;  // flags: bit 0 format, bit 1 highlight
};
struct PipeSort {
  uint32_t id = 0;
  bool ascending = true;
};

// One search in flight, shared by the connection, the queued query and the
// worker. The connection and the worker meet only under `mutex`.
struct PipeRequest {
  uint32_t searchFlags = 0, command = 7;
  uint64_t offset = 0, count = 0;
  std::vector<PipeProperty> properties;
  std::vector<PipeSort> sorts;

  std::mutex mutex;
  std::vector<uint8_t> reply;  // header and body, written by CompletePipeJob
  bool done = false, abandoned = false;
  HANDLE completion = nullptr;  // auto-reset, owned by the connection
};

// Little-endian reads over a payload; a read past the end sets `failed` and
// yields 0 without moving.
struct PipeRequestReader {
  const uint8_t* data = nullptr;
  size_t size = 0, position = 0;
  bool failed = false;
  uint64_t Read(int width);
  uint8_t U8() { return static_cast<uint8_t>(Read(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Read(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Read(4)); }
  uint64_t U64() { return Read(8); }
  size_t Left() const { return size - position; }
};

// A u64 in 1, 3, 7 or 15 bytes; a short payload fails with the partial value.
uint64_t ReadPackedLength(PipeRequestReader* reader);
void WritePackedLength(std::vector<uint8_t>* body, uint64_t value);
// Appends within the reply byte budget (PipeBudgetError otherwise).
void AppendBytes(std::vector<uint8_t>* body, const void* bytes, size_t n);
void AppendU8(std::vector<uint8_t>* body, uint8_t v);
void AppendU32(std::vector<uint8_t>* body, uint32_t v);
void AppendU64(std::vector<uint8_t>* body, uint64_t v);
void AppendPackedText(std::vector<uint8_t>* body, std::string_view utf8);
void CheckPipeBudget(size_t bodySize);

struct Ipc3Property {
  uint32_t id;
  const char* name;
  uint32_t type;   // 3, 5, 10, 11, 14, 15
  uint32_t field;  // index field needed: 0 none, 1 size ... 5 attributes
};
const Ipc3Property* FindIpc3Property(uint32_t id);
const std::vector<Ipc3Property>& Ipc3Properties();

// Server. Its limits:
//   connections        16 at once; a 17th ends the one idle longest, else
//                      (none idle) the one with the largest share, else
//                      (every one answering) it is dropped
//   a message          whole within halfSentMs (10 s) of its first byte
//   a reply            each 64 KiB chunk taken within halfSentMs
//   a payload          kMaxPipePayload (1 MiB), larger: 400 and closed
//   a search's wait    the query time-out + 5 s, then 401
//   instances          4 listening per name; one of each name is kept for
//                      the plug-in's life (a closed gate sends its clients
//                      away), only the first asks for a new name
void StartPipeServer();
void StopPipeServer();
void WakePipeServer();
bool PipeGateOpen();
std::wstring PipeStatusText();
// Test switches read at Init from the host's environment (see entry.cpp).
struct PipeTestSwitches {
  bool noSessionId = false;      // the per-logon id is unavailable
  bool daclOnly = false;         // the descriptor without its integrity label
  bool failCreate = false;       // CreateNamedPipeW fails
  bool failConnect = false;      // ConnectNamedPipe fails
  uint32_t halfSentMs = 10000;   // a started message's payload must arrive within this
  uint32_t clockRate = 1;        // WaitPipeJob's clock runs this many times faster
  bool logCreates = false;       // each instance create is logged (its name, new or plain)
  bool refuseFirstInstance = false;  // a create that asks for a new name is refused
  bool foreignReadBack = false;  // the pipe's security reads back as another's
  // The pipe reads back owned by the user, the server's own owner being
  // Administrators (as when elevated), with the DACL as it is.
  bool userOwnedWhileElevated = false;
  uint32_t pauseBeforeReplyMs = 0;  // after a run-count change, before its reply
};
void SetPipeTestSwitches(const PipeTestSwitches& switches);
// The instances' modes: duplex and overlapped, the first instance of a name
// made with FILE_FLAG_FIRST_PIPE_INSTANCE (a name another process holds is
// refused); byte mode, remote clients refused.
DWORD PipeOpenMode(bool firstInstance);
DWORD PipeMode();
// What clients get: read, write data (and attributes) and synchronize, never
// instance creation (FILE_CREATE_PIPE_INSTANCE), the descriptor or delete.
constexpr DWORD kPipeClientAccess = FILE_GENERIC_READ | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
// The instances' descriptor: the current user with the clients' rights,
// SYSTEM all, and the low mandatory label with no-write-up. Elevated, the
// server makes its further instances as Administrators (all); not elevated
// it is the user, who then also keeps instance creation. Freed with
// LocalFree.
bool BuildPipeSecurity(bool elevated, PSECURITY_DESCRIPTOR* out);
// The pipe of this instance was made by this process with the DACL of
// `built` (its owner and DACL read back).
bool PipeSecurityIsOurs(HANDLE pipe, PSECURITY_DESCRIPTOR built);
// A read-back owner and DACL are the ones this process gives its instances:
// the owner is its token's default owner (`tokenOwner`; elevated, not the
// user, whose own processes could have made the pipe), the DACL `built`'s.
bool PipeSecurityMatches(PSID owner, PACL dacl, PSECURITY_DESCRIPTOR built, PSID tokenOwner);
// The same entries in the same order, generic rights mapped as for files.
bool PipeDaclsMatch(PACL a, PACL b);
bool ProcessIsElevated();

// Who makes room for a 17th connection. A connection's share is its busy
// time (from a message's first byte to the next wait for one: the message,
// the command, the wait for the worker and the reply), each past part
// halved every kPipeShareHalfLifeMs, so a client parked in waits pays for
// them and an old burst fades.
constexpr double kPipeShareHalfLifeMs = 10000;
struct PipeRoomCandidate {
  double idleSince = 0;  // waiting for a message's first byte since (0: not)
  double busySince = 0;  // in a message or its answer since (0: not)
  double shareMs = 0;    // the past busy time, aged to shareAt
  double shareAt = 0;
  bool answering = false;  // between a change and its reply, or in a reply
  bool ending = false;
};
double PipeRoomShare(const PipeRoomCandidate& c, double now);
// The one idle longest, else the one with the largest share; never one
// answering or ending. -1: none may be ended.
int PipeRoomChoice(const std::vector<PipeRoomCandidate>& live, double now);

// Searches (commands 7, 22, 23): parsed on the connection thread, run on the
// query worker.
bool ParsePipeSearchRequest(uint32_t command, PipeRequestReader* reader, IpcQuery* query, std::string* refusal);
void RunPipeSearchJob(IpcQuery& query);
// The items of a search reply (flags byte, then each property's value), a
// block at a time; before every block but the first goOn is asked, and a
// no stops the packing. The number of items packed.
constexpr size_t kPipeItemBlock = 256;
size_t PackPipeItems(std::vector<uint8_t>* body, const std::vector<uint32_t>& ids,
                     const std::vector<PipeProperty>& props, const std::vector<std::wstring>& terms, bool wide64,
                     bool runCounts, const std::function<bool()>& goOn);
// Value texts: the stem of a name, the last part of a parent path, and a
// FILETIME as local "YYYY-MM-DD hh:mm:ss" ("" for none).
std::wstring StemOfName(const std::wstring& name, bool folder);
std::wstring ParentNameOf(const std::wstring& parentPath);
std::string PipeDateText(uint64_t filetime);
void CompletePipeJob(const std::shared_ptr<PipeRequest>& job, uint32_t code, const std::vector<uint8_t>& body);

// Other commands, answered on the connection thread.
struct PipeCommandState {
  bool hasChangeState = false;
  uint64_t lastChangeState = 0;
};
uint32_t HandlePipeCommand(PipeCommandState* connection, uint32_t command, PipeRequestReader* reader,
                           std::vector<uint8_t>* body);

// Counters shown by the status line; the pipe's own log line.
void CountPipeRefusal();
void CountPipeSearch();
void PipeLog(const std::wstring& text);
bool PipeServerStopping();

}  // namespace ipccompat
