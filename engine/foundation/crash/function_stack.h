// Crash capture's per-thread function stack. While capture is enabled every
// traced engine function records its FunctionTag (a braced GUID literal) for
// its own activation at entry, may record further tags at marked run
// positions and attach diagnostic values, and its scope guard pops its frame
// on every way out. The crash report reads the top tag and the whole stack.
//
// Use in a traced function:
//   ZEM_FUNCTION_TAG(L"{DC1C3BD3-FCDC-4119-B88E-2F9269BFCEA6}");
//   ...
//   ZEM_RUN_POSITION(L"{0D6F1B2A-5C1E-4C7B-9E52-7A0B6B1C9F00}");
//   if (auto* info = ZEM_FRAME_INFO()) info->SetInt(L"ID", id);
//
// Tags and thread names are stored by address, never copied: they must be
// texts of static lifetime. Everything here is per thread; no lock is taken.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/json/json_document.h"
#include "engine/foundation/object.h"
#include "engine/foundation/types.h"

namespace rg_TolvarMoKuai_YiChangBuHuo {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_TolvarMoKuai_json::rg_ShuZuLei3;

// The enabled marker: non-zero while crash capture is enabled (written by
// zem_EnableException / zem_DisableException). Traced functions read it once
// at entry and once per marked point; a change takes effect at the next one.
extern std::atomic<uintptr_t> CrashCaptureMarker;
inline bool IsCrashCaptureOn() { return CrashCaptureMarker.load(std::memory_order_relaxed) != 0; }

// One stack entry: one activation of a traced function.
class rg_HanShuZhan final : public zem::ObjectImpl<rg_HanShuZhan> {
 public:
  ZEM_CLASS_INFO(rg_HanShuZhan, L"rg_TolvarMoKuai_YiChangBuHuo::rg_HanShuZhan")
  ZEM_MEMBERS(rg_HanShuZhan, markCount, frameKey, currentTag, infoTable, reserved)

  rg_HanShuZhan() = default;
  explicit rg_HanShuZhan(int64_t key) : frameKey(key) {}
  // A copy gets its own copy of the info table: an entry owns its table.
  rg_HanShuZhan(const rg_HanShuZhan& other);
  rg_HanShuZhan& operator=(const rg_HanShuZhan& other);
  rg_HanShuZhan(rg_HanShuZhan&& other) noexcept;
  rg_HanShuZhan& operator=(rg_HanShuZhan&& other) noexcept;
  ~rg_HanShuZhan() override {
    if (infoTable) FreeInfoTable();
  }

  bool CopyFrom(const zem::Object& other) override;
  void ClearMembers() override { FreeInfoTable(); }

  // The tag text of the latest mark; null before the first mark.
  const wchar_t* TagText() const { return reinterpret_cast<const wchar_t*>(currentTag); }
  // The info table, or null when none was created.
  rg_HaXiBiao7* Info() const { return reinterpret_cast<rg_HaXiBiao7*>(infoTable); }
  // The info table, created empty on first use.
  rg_HaXiBiao7* EnsureInfo();

  int32_t markCount = 0;   // marks recorded (entry plus run positions)
  int64_t frameKey = 0;    // the activation's frame key
  int64_t currentTag = 0;  // address of the latest mark's tag text
  int64_t infoTable = 0;   // address of the owned rg_HaXiBiao7, or 0
  int32_t reserved = 0;

 private:
  void FreeInfoTable();
};

// The function stack of one thread, bottom (outermost call) first. Entries
// are held by value in storage that keeps its capacity, so pushing a new
// activation allocates only when the stack grows past its deepest point so
// far. A reference to an entry is valid until the next push or pop.
class rg_HanShuZhanShuZu : public zem::ObjectImpl<rg_HanShuZhanShuZu> {
 public:
  ZEM_CLASS_INFO(rg_HanShuZhanShuZu, L"rg_TolvarMoKuai_YiChangBuHuo::rg_HanShuZhanShuZu")
  ZEM_NO_MEMBERS()

  rg_HanShuZhanShuZu() = default;

  // The top entry when it belongs to `frameKey`, else a new entry pushed for it.
  rg_HanShuZhan& EnterFrame(int64_t frameKey) {
    if (!entries_.empty() && entries_.back().frameKey == frameKey) return entries_.back();
    return entries_.emplace_back(frameKey);
  }
  // Pops entries down to and including the one of `frameKey`: 1. When no
  // entry has that key the stack ends empty: 0.
  int32_t PopTo(int64_t frameKey) {
    if (!entries_.empty() && entries_.back().frameKey == frameKey) {
      entries_.pop_back();
      return 1;
    }
    return PopToDeeper(frameKey);
  }
  // Empties `array` and moves the whole stack into it, innermost first; the
  // stack is empty afterwards.
  void ToJson(rg_ShuZuLei3& array);

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  const rg_HanShuZhan& Top() const { return entries_.back(); }
  const rg_HanShuZhan& At(int32_t index) const { return entries_[static_cast<size_t>(index)]; }
  void Clear() { entries_.clear(); }

  bool Equals(const zem::Object& other) const override;
  bool CopyFrom(const zem::Object& other) override;
  void ClearMembers() override { entries_.clear(); }
  // "栈成员数: " + count, CRLF, "栈顶成员: ".
  zem::Text Dump() const override;

 private:
  int32_t PopToDeeper(int64_t frameKey);
  std::vector<rg_HanShuZhan> entries_;
};

// The per-thread record: the thread's display name and its function stack.
class rg_HanShuZhanShuZuDuiXiang : public zem::ObjectImpl<rg_HanShuZhanShuZuDuiXiang> {
 public:
  ZEM_CLASS_INFO(rg_HanShuZhanShuZuDuiXiang, L"rg_TolvarMoKuai_YiChangBuHuo::rg_HanShuZhanShuZuDuiXiang")
  ZEM_NO_MEMBERS()

  int64_t threadName = 0;  // address of a static UTF-16 text, or 0
  rg_HanShuZhanShuZu functionStack;
};

// The calling thread's record and stack (created empty on first use,
// destroyed when the thread ends).
rg_HanShuZhanShuZuDuiXiang& CurrentThreadRecord();
// Before the library is unloaded while the process goes on: destroys every
// thread's record now, so no thread-exit hook points into unloaded code.
void ReleaseThreadRecordsForUnload();
inline rg_HanShuZhanShuZu& CurrentFunctionStack() { return CurrentThreadRecord().functionStack; }

// Records a mark for `frameKey`: its entry (found or pushed) counts one more
// mark and `tag` becomes its current tag. Returns the entry.
rg_HanShuZhan& PushFunctionTag(int64_t frameKey, const wchar_t* tag);
// PushFunctionTag that returns the calling thread's stack (for the guard).
rg_HanShuZhanShuZu& EnterTracedFunction(int64_t frameKey, const wchar_t* tag);
// Pops the calling thread's stack down to `frameKey` (rg_HanShuZhanShuZu::PopTo).
int32_t PopFunctionFrame(int64_t frameKey);
// The info table of the entry for `frameKey` (entry found or pushed, table
// created empty on first use). Owned by the entry.
rg_HaXiBiao7* CurrentFrameInfo(int64_t frameKey);
// The top entry's current tag; empty when the stack is empty or untagged.
zem::Text CurrentFunctionTag();
// Names the calling thread; `name` must have static lifetime.
void SetCurrentThreadName(const wchar_t* name);
zem::Text GetCurrentThreadName();
// The stack as pretty JSON (innermost first); empties the stack.
zem::Text FunctionStackText();

// The scope guard of a traced function. The frame key is the guard's own
// address: unique among the live activations of a thread and the same for
// every mark of one activation. The guard remembers its thread's stack, so
// the pop at exit needs no thread-storage lookup.
class rg_LiKaiZhanLei {
 public:
  explicit rg_LiKaiZhanLei(const wchar_t* tag) {
    if (IsCrashCaptureOn()) {
      frameKey = Key();
      stack_ = &EnterTracedFunction(frameKey, tag);
    }
  }
  ~rg_LiKaiZhanLei() {
    if (frameKey != 0) stack_->PopTo(frameKey);
  }
  rg_LiKaiZhanLei(const rg_LiKaiZhanLei&) = delete;
  rg_LiKaiZhanLei& operator=(const rg_LiKaiZhanLei&) = delete;

  // A marked run position: records `tag` when capture is on now. When it was
  // off at entry the entry pushed here is left for an enclosing pop.
  void Mark(const wchar_t* tag) {
    if (!IsCrashCaptureOn()) return;
    if (!stack_) {
      PushFunctionTag(Key(), tag);
      return;
    }
    rg_HanShuZhan& entry = stack_->EnterFrame(Key());
    entry.markCount += 1;
    entry.currentTag = static_cast<int64_t>(reinterpret_cast<intptr_t>(tag));
  }
  // The frame's info table while capture is on; null otherwise.
  rg_HaXiBiao7* Info() { return IsCrashCaptureOn() ? CurrentFrameInfo(Key()) : nullptr; }

  int64_t frameKey = 0;  // key to pop at scope exit, 0 when nothing was pushed

 private:
  rg_HanShuZhanShuZu* stack_ = nullptr;  // the thread's stack while frameKey != 0
  int64_t Key() const { return static_cast<int64_t>(reinterpret_cast<intptr_t>(this)); }
};

}  // namespace rg_TolvarMoKuai_YiChangBuHuo

// Traces the enclosing function under `tag` (a wide braced-GUID literal).
#define ZEM_FUNCTION_TAG(tag) ::rg_TolvarMoKuai_YiChangBuHuo::rg_LiKaiZhanLei zemFunctionGuard_(tag)
// Marks a run position of the traced function.
#define ZEM_RUN_POSITION(tag) zemFunctionGuard_.Mark(tag)
// The traced function's info table (null while capture is off).
#define ZEM_FRAME_INFO() zemFunctionGuard_.Info()
