// Test helper program: enables crash capture and crashes inside a database
// mutation (its owner's write-depth query writes through a bad pointer), so
// the test can read which operation the report names.
//   add    - inside AddChangedFile
//   delete - inside DeleteRows
#include <cstring>
#include <vector>

#include "engine/database/changes/changes.h"
#include "engine/foundation/crash/exception_switch.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/win32.h"

namespace {

// Read at run time so the compiler cannot see the bad address.
volatile uintptr_t g_badAddress = 0x10;

class CrashingOwner : public rg_Zemlok_ShuJuKu::DatabaseOwner {
 public:
  int WriteDepth() const override {
    if (armed) *reinterpret_cast<volatile int*>(g_badAddress) = 1;
    return 1;
  }
  int ReadDepth() const override { return 0; }
  bool armed = false;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace rg_Zemlok_ShuJuKu;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  zem::SetMessageBoxRecording(true);  // the report box must not wait on a person
  const char* mode = argc > 1 ? argv[1] : "";
  CrashingOwner owner;
  rg_WenJianShuJuKu db;
  db.SetOwner(&owner);
  db.ResetFieldTable();
  const char kRoot[] = "C:";
  const FileId root = AddChangedFile(db, {kRoot, 2}, -1, 5, kDirectoryType, 0, 0, 0, 0, 0x10, 0, L"");
  if (root < 0) return 3;
  rg_TolvarMoKuai_YiChangBuHuo::EnableCrashCapture(0, nullptr);
  owner.armed = true;
  const char kName[] = "new.txt";
  if (std::strcmp(mode, "add") == 0) {
    AddChangedFile(db, {kName, 7}, root, 0, 1, 1, 0, 0, 0, 0x20, 0, L"");
    return 0;
  }
  if (std::strcmp(mode, "delete") == 0) {
    const std::vector<FileId> ids{root};
    DeleteRows(db, ids, 1, 1);
    return 0;
  }
  return 2;
}
