// The pipe server thread and its listening instances, the connection threads,
// byte transfers with their cancellation and limits, the message loop, the
// hand-off of searches to the worker and the wait for their answers.
#include <windows.h>
// After windows.h.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/pipe/pipe.h"
#include "plugins/ipccompat/window/window.h"

namespace ipccompat {
namespace {

const wchar_t kPlainName[] = L"\\\\.\\PIPE\\Dezavozare IPC";

struct Slot {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;
  OVERLAPPED overlapped{};
  bool pending = false, connected = false;
  std::wstring name;
};

struct Connection {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HANDLE io = nullptr, cancel = nullptr;
  OVERLAPPED overlapped{};
  PipeCommandState commands;
  std::vector<uint8_t> payload;
  bool timedOut = false;
  // Under the server's mutex: when all connections are taken, who makes
  // room (see PipeRoomCandidate).
  PipeRoomCandidate room;
  std::atomic<bool> ending{false};
};

// A message's time limit: it must arrive whole within `ms` of its first byte.
struct MessageDeadline {
  DWORD ms = 0;
  double at = 0;  // set when the first byte has come
};

struct ConnectionThread {
  std::thread thread;
  std::shared_ptr<std::atomic<int>> done;
};

struct PipeServer {
  std::atomic<int32_t> stop{0}, running{0}, gateClosed{0};
  HANDLE wake = nullptr, stopEvent = nullptr;
  std::thread thread;
  std::vector<ConnectionThread> threads;  // server thread only

  std::mutex mutex;  // guards live, names, lastMessage
  std::vector<Connection*> live;
  std::wstring names, lastMessage;

  std::atomic<int32_t> liveCount{0}, connections{0}, searches{0}, otherCommands{0}, refusals{0};
  PipeTestSwitches switches;
};

PipeServer& Server() {
  static PipeServer server;
  return server;
}

bool Signalled(HANDLE h) { return h && WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }

// The logon session of this process; false when it cannot be had.
bool OwnSessionId(DWORD* id) {
  if (Server().switches.noSessionId) return false;
  return ProcessIdToSessionId(GetCurrentProcessId(), id) != 0;
}

// The current user's SID as text, or "".
std::wstring CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return L"";
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<uint8_t> buf(size ? size : 1);
  std::wstring out;
  if (size && GetTokenInformation(token, TokenUser, buf.data(), size, &size)) {
    wchar_t* text = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &text)) {
      out = text;
      LocalFree(text);
    }
  }
  CloseHandle(token);
  return out;
}

HANDLE CreateInstance(const std::wstring& name, bool first, SECURITY_ATTRIBUTES* sa) {
  const PipeTestSwitches& t = Server().switches;
  if (t.logCreates) LogLine(3, "pipe create " + WideToUtf8(name) + (first ? " first" : " plain"));
  if (t.failCreate || (first && t.refuseFirstInstance)) {
    SetLastError(t.failCreate ? ERROR_PIPE_BUSY : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return CreateNamedPipeW(name.c_str(), PipeOpenMode(first), PipeMode(), PIPE_UNLIMITED_INSTANCES, 65536, 65536, 0, sa);
}

// The SID of one of the token's parts (TokenUser or TokenOwner), or empty.
std::vector<uint8_t> TokenSid(TOKEN_INFORMATION_CLASS part) {
  HANDLE token = nullptr;
  std::vector<uint8_t> sid;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return sid;
  DWORD size = 0;
  GetTokenInformation(token, part, nullptr, 0, &size);
  std::vector<uint8_t> buf(size ? size : 1);
  if (size && GetTokenInformation(token, part, buf.data(), size, &size)) {
    PSID p = part == TokenUser ? reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid
                               : reinterpret_cast<TOKEN_OWNER*>(buf.data())->Owner;
    if (p && IsValidSid(p)) sid.assign(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + GetLengthSid(p));
  }
  CloseHandle(token);
  return sid;
}

}  // namespace

bool PipeDaclsMatch(PACL a, PACL b) {
  if (!a || !b) return a == b;
  ACL_SIZE_INFORMATION ia{}, ib{};
  if (!GetAclInformation(a, &ia, sizeof ia, AclSizeInformation) ||
      !GetAclInformation(b, &ib, sizeof ib, AclSizeInformation) || ia.AceCount != ib.AceCount)
    return false;
  // Generic rights as the file object maps them (a read-back may give either).
  GENERIC_MAPPING files{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  for (DWORD i = 0; i < ia.AceCount; ++i) {
    void* pa = nullptr;
    void* pb = nullptr;
    if (!GetAce(a, i, &pa) || !GetAce(b, i, &pb)) return false;
    auto* ea = static_cast<ACCESS_ALLOWED_ACE*>(pa);
    auto* eb = static_cast<ACCESS_ALLOWED_ACE*>(pb);
    if (ea->Header.AceType != eb->Header.AceType || ea->Header.AceFlags != eb->Header.AceFlags) return false;
    if (ea->Header.AceType != ACCESS_ALLOWED_ACE_TYPE && ea->Header.AceType != ACCESS_DENIED_ACE_TYPE) return false;
    DWORD ma = ea->Mask, mb = eb->Mask;
    MapGenericMask(&ma, &files);
    MapGenericMask(&mb, &files);
    if (ma != mb || !EqualSid(reinterpret_cast<PSID>(&ea->SidStart), reinterpret_cast<PSID>(&eb->SidStart))) return false;
  }
  return true;
}

bool PipeSecurityMatches(PSID owner, PACL dacl, PSECURITY_DESCRIPTOR built, PSID tokenOwner) {
  if (!owner || !IsValidSid(owner) || !tokenOwner || !IsValidSid(tokenOwner) || !EqualSid(owner, tokenOwner)) return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL ours = nullptr;
  return GetSecurityDescriptorDacl(built, &present, &ours, &defaulted) && present && PipeDaclsMatch(dacl, ours);
}

bool PipeSecurityIsOurs(HANDLE pipe, PSECURITY_DESCRIPTOR built) {
  const PipeTestSwitches& t = Server().switches;
  if (t.foreignReadBack) return false;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR got = nullptr;
  if (GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &dacl, nullptr, &got) != ERROR_SUCCESS)
    return false;
  // Instances are made with no owner in their descriptor: the token's
  // default owner becomes theirs.
  std::vector<uint8_t> tokenOwner = TokenSid(TokenOwner), user;
  if (t.userOwnedWhileElevated) {
    user = TokenSid(TokenUser);
    owner = user.empty() ? nullptr : user.data();
    DWORD size = SECURITY_MAX_SID_SIZE;
    tokenOwner.assign(size, 0);
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, tokenOwner.data(), &size)) tokenOwner.clear();
  }
  const bool ours = !tokenOwner.empty() && PipeSecurityMatches(owner, dacl, built, tokenOwner.data());
  LocalFree(got);
  return ours;
}

namespace {

BOOL StartConnect(Slot* slot) {
  if (Server().switches.failConnect) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return ConnectNamedPipe(slot->pipe, &slot->overlapped);
}

// Instances are never reused: a handle is closed, never disconnected (a
// disconnect throws away what the client has not read yet).
void CloseSlot(Slot* slot) {
  if (slot->pipe != INVALID_HANDLE_VALUE) {
    if (slot->pending) {
      CancelIoEx(slot->pipe, &slot->overlapped);
      DWORD n = 0;
      GetOverlappedResult(slot->pipe, &slot->overlapped, &n, TRUE);
    }
    CloseHandle(slot->pipe);
  }
  if (slot->event) CloseHandle(slot->event);
  slot->pipe = INVALID_HANDLE_VALUE;
  slot->event = nullptr;
  slot->pending = slot->connected = false;
}

void CancelAllPipeConnections() {
  PipeServer& s = Server();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (Connection* c : s.live) {
    SetEvent(c->cancel);
    CancelIoEx(c->pipe, nullptr);
  }
}

// The monotonic clock of the job wait, sped up by a test switch.
double WaitClockMillis() { return MonotonicMillis() * Server().switches.clockRate; }

bool Alive(const Connection& c) {
  PipeServer& s = Server();
  return !s.stop.load() && !Signalled(c.cancel) && !Signalled(s.stopEvent);
}

// The connection waits for a message's first byte from now on; its busy
// time so far joins its share.
void MarkIdle(Connection* c) {
  const double now = MonotonicMillis();
  std::lock_guard<std::mutex> lock(Server().mutex);
  PipeRoomCandidate& r = c->room;
  if (r.busySince > 0) {
    r.shareMs = PipeRoomShare(r, now);
    r.shareAt = now;
    r.busySince = 0;
  }
  r.idleSince = now;
}

// A message's first byte has come: busy until the next wait for one.
void MarkBusy(Connection* c, double now) {
  std::lock_guard<std::mutex> lock(Server().mutex);
  c->room.idleSince = 0;
  c->room.busySince = now;
}

// From a change to the end of its reply, and through every reply, the
// connection is not ended to make room; false when it is being ended
// already (nothing is to be changed or sent then).
bool BeginAnswer(Connection* c) {
  std::lock_guard<std::mutex> lock(Server().mutex);
  if (c->ending.load()) return false;
  c->room.answering = true;
  return true;
}

void EndAnswer(Connection* c) {
  std::lock_guard<std::mutex> lock(Server().mutex);
  c->room.answering = false;
}

// Moves exactly n bytes. A message read is held to its deadline, counted
// from its first byte (the wait for that byte has no limit); otherwise
// limitMs > 0 bounds each chunk.
bool PipeTransfer(Connection* c, bool write, uint8_t* buffer, size_t n, DWORD limitMs, MessageDeadline* message) {
  PipeServer& s = Server();
  size_t done = 0;
  while (Alive(*c)) {
    if (done == n) return true;
    ResetEvent(c->io);
    c->overlapped = OVERLAPPED{};
    c->overlapped.hEvent = c->io;
    const DWORD chunk = static_cast<DWORD>(n - done < 65536 ? n - done : 65536);
    DWORD moved = 0;
    BOOL ok = write ? WriteFile(c->pipe, buffer + done, chunk, &moved, &c->overlapped)
                    : ReadFile(c->pipe, buffer + done, chunk, &moved, &c->overlapped);
    if (!ok) {
      if (GetLastError() != ERROR_IO_PENDING) return false;
      DWORD wait = limitMs > 0 ? limitMs : INFINITE;
      if (message) {
        wait = INFINITE;
        if (message->ms && message->at > 0) {
          const double left = message->at - MonotonicMillis();
          wait = left > 0 ? static_cast<DWORD>(left) + 1 : 0;
        }
      }
      HANDLE waits[3] = {c->io, c->cancel, s.stopEvent};
      const DWORD r = WaitForMultipleObjects(3, waits, FALSE, wait);
      if (r != WAIT_OBJECT_0 || s.stop.load() || Signalled(c->cancel) || Signalled(s.stopEvent)) {
        if (r == WAIT_TIMEOUT) c->timedOut = true;
        CancelIoEx(c->pipe, &c->overlapped);
        GetOverlappedResult(c->pipe, &c->overlapped, &moved, TRUE);
        return false;
      }
      if (!GetOverlappedResult(c->pipe, &c->overlapped, &moved, TRUE)) return false;
    }
    if (!Alive(*c) || moved == 0 || moved > chunk) return false;
    done += moved;
    if (message && message->at == 0) {
      const double now = MonotonicMillis();
      MarkBusy(c, now);
      message->at = now + message->ms;
    }
    if (message && message->ms && done < n && MonotonicMillis() >= message->at) {
      c->timedOut = true;
      return false;
    }
  }
  return false;
}

// Writes the reply bytes (their header included).
bool WriteReplyBytes(Connection* c, const uint8_t* bytes, size_t n) {
  return PipeTransfer(c, true, const_cast<uint8_t*>(bytes), n, Server().switches.halfSentMs, nullptr);
}

bool WritePipeReply(Connection* c, uint32_t code, const std::vector<uint8_t>& body) {
  CheckPipeBudget(body.size());
  std::vector<uint8_t> head;
  AppendU32(&head, code);
  AppendU32(&head, static_cast<uint32_t>(body.size()));
  const DWORD limit = Server().switches.halfSentMs;
  return PipeTransfer(c, true, head.data(), head.size(), limit, nullptr) &&
         (body.empty() || PipeTransfer(c, true, const_cast<uint8_t*>(body.data()), body.size(), limit, nullptr));
}

// A reply that is not cut to make room (false: the connection is ending).
bool SendReply(Connection* c, uint32_t code, const std::vector<uint8_t>& body) {
  if (!BeginAnswer(c)) return false;
  const bool ok = WritePipeReply(c, code, body);
  EndAnswer(c);
  return ok;
}

const std::vector<uint8_t> kFourZeros(4, 0);

bool WaitPipeJob(Connection* c, PipeRequest* job, double timeoutMs) {
  PipeServer& s = Server();
  const double start = WaitClockMillis();
  while (Alive(*c) && PipeGateOpen()) {
    {
      std::lock_guard<std::mutex> lock(job->mutex);
      if (job->done) return true;
    }
    const double remaining = timeoutMs - (WaitClockMillis() - start);
    if (remaining <= 0) return false;
    DWORD slice = static_cast<DWORD>(remaining / s.switches.clockRate) + 1;
    if (slice > 25) slice = 25;
    HANDLE waits[3] = {job->completion, c->cancel, s.stopEvent};
    const DWORD r = WaitForMultipleObjects(3, waits, FALSE, slice);
    if (r != WAIT_OBJECT_0 && r != WAIT_TIMEOUT) return false;
  }
  return false;
}

// One search: parse, queue, wait, answer. False ends the connection.
bool ServeSearch(Connection* c, uint32_t command) {
  PipeServer& s = Server();
  IpcQuery query;
  PipeRequestReader reader{c->payload.data(), c->payload.size()};
  std::string refusal;
  if (!ParsePipeSearchRequest(command, &reader, &query, &refusal)) {
    PipeLog(L"IPC3 搜索请求读不懂: " + Utf8ToWide(refusal.c_str(), static_cast<int>(refusal.size())));
    s.refusals.fetch_add(1);
    return SendReply(c, 400, kFourZeros);
  }
  if (!Alive(*c) || !PipeGateOpen()) return false;
  std::shared_ptr<PipeRequest> job = query.pipeRequest;
  {
    std::lock_guard<std::mutex> lock(job->mutex);
    job->reply.reserve(8);
    job->completion = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!job->completion) {
      job->abandoned = true;
      SendReply(c, 500, kFourZeros);
      return false;
    }
  }
  const IpcSettings settings = LoadIpcSettings();
  const double timeout = (settings.timeoutMs < 1 ? 10000 : settings.timeoutMs) + 5000.0;
  const bool queued = SubmitWindowQuery(std::move(query));
  const bool waited = queued && WaitPipeJob(c, job.get(), timeout);
  std::vector<uint8_t> reply;
  {
    std::lock_guard<std::mutex> lock(job->mutex);
    if (waited) reply = std::move(job->reply);
    job->abandoned = true;
    CloseHandle(job->completion);
    job->completion = nullptr;
  }
  if (!Alive(*c)) return false;
  if (reply.empty()) {
    PipeLog(L"IPC3 搜索等待工作线程超时 (回 401 已取消)");
    return SendReply(c, 401, kFourZeros);
  }
  if (!BeginAnswer(c)) return false;
  const bool sent = WriteReplyBytes(c, reply.data(), reply.size());
  EndAnswer(c);
  return sent;
}

void PipeSessionLoop(Connection* c) {
  PipeServer& s = Server();
  while (Alive(*c) && PipeGateOpen()) {
    uint8_t head[8];
    // An idle connection between messages is kept (until all are taken); a
    // started message must arrive whole within the limit of its first byte.
    MessageDeadline message;
    message.ms = s.switches.halfSentMs;
    MarkIdle(c);
    if (!PipeTransfer(c, false, head, 8, 0, &message)) break;
    PipeRequestReader h{head, 8};
    const uint32_t command = h.U32();
    const uint32_t size = h.U32();
    if (size > kMaxPipePayload) {
      SendReply(c, 400, kFourZeros);
      break;
    }
    c->payload.assign(size, 0);
    if (size && !PipeTransfer(c, false, c->payload.data(), size, 0, &message)) break;
    if (!Alive(*c) || !PipeGateOpen()) break;
    if (command == 7 || command == 22 || command == 23) {
      if (!ServeSearch(c, command)) break;
      continue;
    }
    // A change (commands 16 and 17) is made only where its reply is sure
    // not to be cut to make room, so a client is always told of it.
    if (!BeginAnswer(c)) break;
    PipeRequestReader reader{c->payload.data(), c->payload.size()};
    std::vector<uint8_t> body;
    const uint32_t code = HandlePipeCommand(&c->commands, command, &reader, &body);
    s.otherCommands.fetch_add(1);
    if (code == 404 || code == 501) s.refusals.fetch_add(1);
    if (s.switches.pauseBeforeReplyMs && (command == 16 || command == 17)) Sleep(s.switches.pauseBeforeReplyMs);
    const bool sent = WritePipeReply(c, code, body);
    EndAnswer(c);
    if (!sent) break;
  }
}

void ServePipeConnection(HANDLE pipe) {
  PipeServer& s = Server();
  Connection c;
  c.pipe = pipe;
  c.io = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  c.cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (c.io && c.cancel) {
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.live.push_back(&c);
      if (s.stop.load() || s.gateClosed.load()) {
        SetEvent(c.cancel);
        CancelIoEx(c.pipe, nullptr);
      }
    }
    s.connections.fetch_add(1);
    try {
      PipeSessionLoop(&c);
    } catch (const PipeBudgetError&) {
      s.refusals.fetch_add(1);
    } catch (const std::bad_alloc&) {
      s.refusals.fetch_add(1);
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    s.live.erase(std::remove(s.live.begin(), s.live.end(), &c), s.live.end());
  }
  if (c.io) CloseHandle(c.io);
  if (c.cancel) CloseHandle(c.cancel);
  // Closed, not disconnected: a last reply (the 400 of an oversized
  // payload) stays readable for the client.
  CloseHandle(pipe);
  s.liveCount.fetch_sub(1);
}

// With all connections taken, one is ended to make room (PipeRoomChoice);
// false when none may be (the newcomer is dropped).
bool EndAConnectionToMakeRoom() {
  PipeServer& s = Server();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<PipeRoomCandidate> looks;
  looks.reserve(s.live.size());
  for (Connection* c : s.live) {
    looks.push_back(c->room);
    looks.back().ending = c->ending.load();
  }
  const int pick = PipeRoomChoice(looks, MonotonicMillis());
  if (pick < 0) return false;
  Connection* end = s.live[static_cast<size_t>(pick)];
  end->ending.store(true);
  end->room.idleSince = 0;
  SetEvent(end->cancel);
  CancelIoEx(end->pipe, nullptr);
  return true;
}

void JoinFinishedThreads(bool all) {
  std::vector<ConnectionThread>& list = Server().threads;
  for (size_t i = 0; i < list.size();) {
    if (all || list[i].done->load()) {
      if (list[i].thread.joinable()) list[i].thread.join();
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void SetNames(const std::wstring& names) {
  std::lock_guard<std::mutex> lock(Server().mutex);
  Server().names = names;
}

// A slot's new instance. With another instance of ours under the name, a
// plain create; else the name must be new. When that is refused the name may
// still be ours (an instance lives on while a client of it keeps its handle,
// across a restart too): a plain create is kept only when the pipe's owner
// and DACL read back are the ones built here. `taken`: the name is another's.
HANDLE MakeInstance(const std::vector<Slot>& slots, const Slot& slot, SECURITY_ATTRIBUTES* sa, bool* taken) {
  bool held = false;
  for (const Slot& other : slots)
    if (&other != &slot && other.name == slot.name && other.pipe != INVALID_HANDLE_VALUE) held = true;
  if (held) return CreateInstance(slot.name, false, sa);
  HANDLE pipe = CreateInstance(slot.name, true, sa);
  if (pipe != INVALID_HANDLE_VALUE) return pipe;
  const DWORD refused = GetLastError();
  if (refused == ERROR_ACCESS_DENIED) {
    pipe = CreateInstance(slot.name, false, sa);
    if (pipe != INVALID_HANDLE_VALUE && PipeSecurityIsOurs(pipe, sa->lpSecurityDescriptor)) return pipe;
    if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
  }
  *taken = true;
  SetLastError(refused);
  return INVALID_HANDLE_VALUE;
}

// A client that reached the instance a closed gate keeps is sent away; the
// instance listens again (so the name stays ours).
void RefuseClient(Slot* slot) {
  if (slot->pending) {
    DWORD n = 0;
    if (!GetOverlappedResult(slot->pipe, &slot->overlapped, &n, FALSE) && GetLastError() == ERROR_IO_INCOMPLETE) return;
  }
  DisconnectNamedPipe(slot->pipe);
  slot->pending = slot->connected = false;
}

void PipeServerThread() {
  PipeServer& s = Server();
  std::vector<Slot> slots;
  DWORD session = 0;
  const bool two = OwnSessionId(&session);
  std::wstring names;
  if (two) {
    wchar_t own[64];
    _snwprintf(own, 64, L"%ls Session %lu", kPlainName, static_cast<unsigned long>(session));
    own[63] = 0;
    slots.resize(8);
    for (int i = 0; i < 8; ++i) slots[i].name = i < 4 ? own : kPlainName;
    names = std::wstring(own) + L" / " + kPlainName;
  } else {
    slots.resize(4);
    for (Slot& slot : slots) slot.name = kPlainName;
    names = kPlainName;
  }
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!BuildPipeSecurity(ProcessIsElevated(), &sd)) {
    PipeLog(L"IPC3: 管道安全描述符建不起来 ( GetLastError=" + std::to_wstring(GetLastError()) +
            L" ), 命名管道服务未启动");
    return;
  }
  SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
  SetNames(names);
  bool outageReported = false;
  while (!s.stop.load()) {
    ResetEvent(s.wake);
    JoinFinishedThreads(false);
    DWORD error = 0;
    bool nameHeld = false;
    std::wstring errorName;
    std::vector<HANDLE> waits;
    std::vector<Slot*> waitSlots;
    const bool open = PipeGateOpen();
    // A closed gate keeps one instance of each name it holds: once ours, a
    // name stays ours for the plug-in's life (none is made while closed).
    std::vector<bool> keep(slots.size(), open);
    if (!open) {
      for (size_t i = 0; i < slots.size(); ++i) {
        bool kept = false;
        for (size_t j = 0; j < i; ++j)
          if (keep[j] && slots[j].name == slots[i].name) kept = true;
        keep[i] = !kept && slots[i].pipe != INVALID_HANDLE_VALUE;
      }
    }
    for (size_t i = 0; i < slots.size(); ++i) {
      Slot& slot = slots[i];
      if (!keep[i]) CloseSlot(&slot);
    }
    {
      for (size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        if (!keep[i]) continue;
        if (!slot.pending && !slot.connected) {
          bool ok = true;
          if (!slot.event) slot.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
          if (!slot.event) ok = false;
          if (ok && slot.pipe == INVALID_HANDLE_VALUE) slot.pipe = MakeInstance(slots, slot, &sa, &nameHeld);
          if (ok && slot.pipe == INVALID_HANDLE_VALUE) ok = false;
          if (ok) {
            ResetEvent(slot.event);
            slot.overlapped = OVERLAPPED{};
            slot.overlapped.hEvent = slot.event;
            if (StartConnect(&slot) || GetLastError() == ERROR_PIPE_CONNECTED) {
              slot.connected = true;
              SetEvent(slot.event);
            } else if (GetLastError() == ERROR_IO_PENDING) {
              slot.pending = true;
            } else {
              ok = false;
            }
          }
          if (!ok) {
            error = GetLastError();
            errorName = slot.name;
            CloseSlot(&slot);
            continue;
          }
        }
        waits.push_back(slot.event);
        waitSlots.push_back(&slot);
      }
    }
    const size_t slotCount = waits.size();
    waits.push_back(s.wake);
    waits.push_back(s.stopEvent);
    if (slotCount && !nameHeld) {
      outageReported = false;
    } else if (error && !outageReported) {
      outageReported = true;
      PipeLog(L"IPC3: 管道实例建不起来 ( 名字 " + errorName + L", GetLastError=" + std::to_wstring(error) +
              L" ) —— 多半是另一个 Dezavozare 正在运行");
    }
    const DWORD r = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, 2000);
    if (s.stop.load()) break;
    if (r >= WAIT_OBJECT_0 + slotCount) continue;
    Slot& slot = *waitSlots[r - WAIT_OBJECT_0];
    if (!PipeGateOpen()) {
      RefuseClient(&slot);
      continue;
    }
    if (slot.pending) {
      DWORD n = 0;
      if (!GetOverlappedResult(slot.pipe, &slot.overlapped, &n, FALSE)) {
        CloseSlot(&slot);
        continue;
      }
      slot.pending = false;
      slot.connected = true;
    }
    if (s.liveCount.load() > 15 && !EndAConnectionToMakeRoom()) {
      CloseSlot(&slot);  // the client is dropped
      continue;
    }
    s.liveCount.fetch_add(1);
    ConnectionThread t;
    t.done = std::make_shared<std::atomic<int>>(0);
    HANDLE pipe = slot.pipe;
    try {
      std::shared_ptr<std::atomic<int>> done = t.done;
      t.thread = std::thread([pipe, done] {
        ServePipeConnection(pipe);
        done->store(1);
      });
      s.threads.push_back(std::move(t));
      slot.pipe = INVALID_HANDLE_VALUE;
      slot.connected = false;
    } catch (...) {
      s.liveCount.fetch_sub(1);
      CloseSlot(&slot);
      PipeLog(L"IPC3: 连接线程起不来 (资源不足?)");
    }
  }
  s.stop.store(1);
  SetEvent(s.stopEvent);
  CancelAllPipeConnections();
  for (Slot& slot : slots) CloseSlot(&slot);
  JoinFinishedThreads(true);
  LocalFree(sd);
  SetNames(L"");
}

}  // namespace

double PipeRoomShare(const PipeRoomCandidate& c, double now) {
  double share = c.shareMs;
  if (c.shareAt > 0 && now > c.shareAt) share *= std::exp2(-(now - c.shareAt) / kPipeShareHalfLifeMs);
  if (c.busySince > 0 && now > c.busySince) share += now - c.busySince;
  return share;
}

int PipeRoomChoice(const std::vector<PipeRoomCandidate>& live, double now) {
  int idlest = -1, costliest = -1;
  double idleSince = 0, most = 0;
  for (size_t i = 0; i < live.size(); ++i) {
    const PipeRoomCandidate& c = live[i];
    if (c.ending || c.answering) continue;
    if (c.idleSince > 0 && (idlest < 0 || c.idleSince < idleSince)) {
      idlest = static_cast<int>(i);
      idleSince = c.idleSince;
    }
    const double share = PipeRoomShare(c, now);
    if (share > most) {
      costliest = static_cast<int>(i);
      most = share;
    }
  }
  return idlest >= 0 ? idlest : costliest;
}

DWORD PipeOpenMode(bool firstInstance) {
  return PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (firstInstance ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
}

DWORD PipeMode() { return PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS; }

bool ProcessIsElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                        elevation.TokenIsElevated != 0;
  CloseHandle(token);
  return elevated;
}

// The low label with no-write-up lets the same user's sandboxed tools in;
// the DACL keeps them from making instances or changing the descriptor (no
// SeSecurityPrivilege is needed for a label at or below the process's own).
bool BuildPipeSecurity(bool elevated, PSECURITY_DESCRIPTOR* out) {
  const std::wstring sid = CurrentUserSid();
  if (sid.empty()) return false;
  wchar_t user[16];
  _snwprintf(user, 16, L"0x%lx",
             static_cast<unsigned long>(kPipeClientAccess | (elevated ? 0 : FILE_CREATE_PIPE_INSTANCE)));
  user[15] = 0;
  std::wstring sddl = L"D:P(A;;" + std::wstring(user) + L";;;" + sid + L")";
  if (elevated) sddl += L"(A;;GA;;;BA)";
  sddl += L"(A;;GA;;;SY)";
  if (!Server().switches.daclOnly) sddl += L"S:(ML;;NW;;;LW)";
  return ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, out, nullptr) != 0;
}

void SetPipeTestSwitches(const PipeTestSwitches& switches) {
  Server().switches = switches;
  if (Server().switches.clockRate < 1) Server().switches.clockRate = 1;
}

void PipeLog(const std::wstring& text) {
  {
    std::lock_guard<std::mutex> lock(Server().mutex);
    Server().lastMessage = text;
  }
  LogLine(2, WideToUtf8(text));
}

void CountPipeRefusal() { Server().refusals.fetch_add(1); }
void CountPipeSearch() { Server().searches.fetch_add(1); }
bool PipeServerStopping() { return Server().stop.load() != 0; }

bool PipeGateOpen() {
  PipeServer& s = Server();
  // The service gate last: looking at it takes up a waiting announcement.
  const bool open = !s.stop.load() && LoadIpcSettings().pipeEnabled && IsServiceActive();
  s.gateClosed.store(open ? 0 : 1);
  if (!open) CancelAllPipeConnections();
  return open;
}

void StartPipeServer() {
  PipeServer& s = Server();
  if (s.running.load()) return;
  s.stop.store(0);
  if (!s.wake) s.wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!s.stopEvent) s.stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!s.wake || !s.stopEvent) {
    s.stop.store(1);
    if (s.wake) CloseHandle(s.wake);
    if (s.stopEvent) CloseHandle(s.stopEvent);
    s.wake = s.stopEvent = nullptr;
    PipeLog(L"IPC3: 唤醒或停止事件创建失败");
    return;
  }
  ResetEvent(s.stopEvent);
  s.running.store(1);
  try {
    s.thread = std::thread(PipeServerThread);
  } catch (...) {
    s.stop.store(1);
    s.running.store(0);
    CloseHandle(s.wake);
    CloseHandle(s.stopEvent);
    s.wake = s.stopEvent = nullptr;
    PipeLog(L"IPC3: 接收线程起不来");
  }
}

void StopPipeServer() {
  PipeServer& s = Server();
  s.stop.store(1);
  if (s.stopEvent) SetEvent(s.stopEvent);
  if (s.wake) SetEvent(s.wake);
  CancelAllPipeConnections();
  if (s.thread.joinable()) s.thread.join();
  JoinFinishedThreads(true);
  if (s.wake) CloseHandle(s.wake);
  if (s.stopEvent) CloseHandle(s.stopEvent);
  s.wake = s.stopEvent = nullptr;
  s.running.store(0);
}

void WakePipeServer() {
  PipeServer& s = Server();
  if (s.running.load() && s.wake) SetEvent(s.wake);
}

void CompletePipeJob(const std::shared_ptr<PipeRequest>& job, uint32_t code, const std::vector<uint8_t>& body) {
  std::lock_guard<std::mutex> lock(job->mutex);
  if (job->abandoned) return;
  CheckPipeBudget(body.size());
  std::vector<uint8_t> reply;
  reply.reserve(8 + body.size());
  AppendU32(&reply, code);
  AppendU32(&reply, static_cast<uint32_t>(body.size()));
  reply.insert(reply.end(), body.begin(), body.end());
  job->reply = std::move(reply);
  job->done = true;
  if (job->completion) SetEvent(job->completion);
}

std::wstring PipeStatusText() {
  PipeServer& s = Server();
  std::wstring names, last;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    names = s.names;
    last = s.lastMessage;
  }
  std::wstring t = L" | 管道 IPC3: ";
  t += !s.running.load() ? L"未启动" : s.gateClosed.load() ? L"闸门关(禁用或开关未启)" : L"监听中";
  if (!names.empty()) t += L"\u00B7" + names;
  t += L" | 连接 " + std::to_wstring(s.connections.load()) + L" 次 / 搜索 " + std::to_wstring(s.searches.load()) +
       L" 次 / 其他命令 " + std::to_wstring(s.otherCommands.load()) + L" 次 / 明确拒绝 " +
       std::to_wstring(s.refusals.load()) + L" 次";
  if (s.liveCount.load() > 0) t += L" (当前 " + std::to_wstring(s.liveCount.load()) + L" 条在连)";
  if (!last.empty()) t += L" | 管道最近: " + last;
  return t;
}

}  // namespace ipccompat
