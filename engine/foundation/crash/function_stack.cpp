// The per-thread function stack of crash capture: entries, marks, pops and
// the JSON form the crash report embeds.
#include "engine/foundation/crash/function_stack.h"

namespace rg_TolvarMoKuai_YiChangBuHuo {

std::atomic<uintptr_t> CrashCaptureMarker{0};

rg_HanShuZhan::rg_HanShuZhan(const rg_HanShuZhan& other)
    : ObjectImpl(other),
      markCount(other.markCount),
      frameKey(other.frameKey),
      currentTag(other.currentTag),
      reserved(other.reserved) {
  if (other.Info()) EnsureInfo()->LoadBinary(other.Info()->ToBinary());  // deep copy
}

rg_HanShuZhan& rg_HanShuZhan::operator=(const rg_HanShuZhan& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

rg_HanShuZhan::rg_HanShuZhan(rg_HanShuZhan&& other) noexcept
    : ObjectImpl(other),
      markCount(other.markCount),
      frameKey(other.frameKey),
      currentTag(other.currentTag),
      infoTable(other.infoTable),
      reserved(other.reserved) {
  other.infoTable = 0;
}

rg_HanShuZhan& rg_HanShuZhan::operator=(rg_HanShuZhan&& other) noexcept {
  if (this != &other) {
    FreeInfoTable();
    runtimeFlags_ = other.runtimeFlags_;
    tag_ = other.tag_;
    markCount = other.markCount;
    frameKey = other.frameKey;
    currentTag = other.currentTag;
    infoTable = other.infoTable;
    reserved = other.reserved;
    other.infoTable = 0;
  }
  return *this;
}

bool rg_HanShuZhan::CopyFrom(const zem::Object& other) {
  if (!other.IsKindOf(StaticClassInfo())) return false;
  if (&other == this) return true;
  const auto& src = static_cast<const rg_HanShuZhan&>(other);
  FreeInfoTable();
  runtimeFlags_ = src.RuntimeFlags();
  tag_ = src.Tag();
  markCount = src.markCount;
  frameKey = src.frameKey;
  currentTag = src.currentTag;
  reserved = src.reserved;
  if (src.Info()) EnsureInfo()->LoadBinary(src.Info()->ToBinary());  // deep copy
  return true;
}

rg_HaXiBiao7* rg_HanShuZhan::EnsureInfo() {
  if (!infoTable) infoTable = static_cast<int64_t>(reinterpret_cast<intptr_t>(new rg_HaXiBiao7()));
  return Info();
}

void rg_HanShuZhan::FreeInfoTable() {
  delete Info();
  infoTable = 0;
}

int32_t rg_HanShuZhanShuZu::PopToDeeper(int64_t frameKey) {
  while (!entries_.empty()) {
    bool found = entries_.back().frameKey == frameKey;
    entries_.pop_back();
    if (found) return 1;
  }
  return 0;
}

void rg_HanShuZhanShuZu::ToJson(rg_ShuZuLei3& array) {
  array.Clear();
  while (!entries_.empty()) {
    rg_HanShuZhan& top = entries_.back();
    rg_HaXiBiao7 element = array.AppendObject();
    element.SetInt64(L"函数栈", top.frameKey);
    element.SetText(L"运行位置", top.TagText() ? top.TagText() : L"");
    if (top.Info()) element.SetObject(L"信息表", top.Info());
    else element.SetText(L"信息表", L"");
    entries_.pop_back();
  }
}

bool rg_HanShuZhanShuZu::Equals(const zem::Object& other) const {
  if (&other.GetClassInfo() != &StaticClassInfo()) return false;
  const auto& o = static_cast<const rg_HanShuZhanShuZu&>(other);
  if (entries_.size() != o.entries_.size()) return false;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].Equals(o.entries_[i])) return false;
  return true;
}

bool rg_HanShuZhanShuZu::CopyFrom(const zem::Object& other) {
  if (!other.IsKindOf(StaticClassInfo())) return false;
  if (&other != this) entries_ = static_cast<const rg_HanShuZhanShuZu&>(other).entries_;
  return true;
}

zem::Text rg_HanShuZhanShuZu::Dump() const {
  return L"栈成员数: " + std::to_wstring(entries_.size()) + L"\r\n栈顶成员: ";
}

rg_HanShuZhan& PushFunctionTag(int64_t frameKey, const wchar_t* tag) {
  rg_HanShuZhan& entry = CurrentFunctionStack().EnterFrame(frameKey);
  entry.markCount += 1;
  entry.currentTag = static_cast<int64_t>(reinterpret_cast<intptr_t>(tag));
  return entry;
}

rg_HanShuZhanShuZu& EnterTracedFunction(int64_t frameKey, const wchar_t* tag) {
  rg_HanShuZhanShuZu& stack = CurrentFunctionStack();
  rg_HanShuZhan& entry = stack.EnterFrame(frameKey);
  entry.markCount += 1;
  entry.currentTag = static_cast<int64_t>(reinterpret_cast<intptr_t>(tag));
  return stack;
}

int32_t PopFunctionFrame(int64_t frameKey) { return CurrentFunctionStack().PopTo(frameKey); }

rg_HaXiBiao7* CurrentFrameInfo(int64_t frameKey) { return CurrentFunctionStack().EnterFrame(frameKey).EnsureInfo(); }

zem::Text CurrentFunctionTag() {
  const rg_HanShuZhanShuZu& stack = CurrentFunctionStack();
  if (stack.Empty() || !stack.Top().TagText()) return zem::Text();
  return zem::Text(stack.Top().TagText());
}

void SetCurrentThreadName(const wchar_t* name) {
  CurrentThreadRecord().threadName = static_cast<int64_t>(reinterpret_cast<intptr_t>(name));
}

zem::Text GetCurrentThreadName() {
  const auto* name = reinterpret_cast<const wchar_t*>(CurrentThreadRecord().threadName);
  return name ? zem::Text(name) : zem::Text();
}

zem::Text FunctionStackText() {
  rg_ShuZuLei3 array;
  CurrentFunctionStack().ToJson(array);
  return array.ToText(1, 0);
}

}  // namespace rg_TolvarMoKuai_YiChangBuHuo
