// The SQL tests' fixture: one file table with every optional field, built
// row by row as a scan adds rows, a small second table without the
// attribute field, and a fake run host (type names, content rules, cancel
// switch, damage record).
#pragma once
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/database/content/content_rules.h"
#include "engine/database/database.h"
#include "engine/database/content/file_content.h"
#include "engine/sql/front/sql_plan.h"
#include "engine/sql/run/sql_run_host.h"
#include "engine/foundation/text/text_utils.h"

namespace sqltest {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using zem::FileId;

// Attribute word bits (letters "ASHRDIOTPCEVNULG").
enum : uint16_t {
  kA = 1 << 0, kS = 1 << 1, kH = 1 << 2, kR = 1 << 3, kD = 1 << 4,
  kC = 1 << 9, kU = 1 << 13,
};

class FakeHost : public rg_Zemlok_SQL::SqlRunHost {
 public:
  int IsCancelled() const override { return cancelled.load(); }
  std::string_view TypeName(uint8_t typeByte) const override {
    auto it = typeNames.find(typeByte);
    if (it == typeNames.end() || it->second.empty()) return rg_Zemlok_SQL::SqlDefaultTypeName(typeByte);
    return it->second;
  }
  const rg_Zemlok_ShuJuKu::rg_XianZhiWenJianDouQu& ContentRules() const override { return rules; }
  rg_Zemlok_SQL::SqlReadDamage* ReadDamage() const override { return &damage; }

  std::atomic<int> cancelled{0};
  std::map<uint8_t, std::string> typeNames;
  rg_Zemlok_ShuJuKu::rg_XianZhiWenJianDouQu rules;
  mutable rg_Zemlok_SQL::SqlReadDamage damage;
};

// Files in memory by path, for FileContent and MD5 (the digest is "md5:"
// and the bytes); every path asked for is recorded.
class MemoryFiles : public rg_Zemlok_ShuJuKu::ContentFileSystem {
 public:
  class File : public rg_Zemlok_ShuJuKu::ContentFile {
   public:
    explicit File(std::string bytes) : bytes_(std::move(bytes)) {}
    bool Size(int64_t& size) override {
      size = int64_t(bytes_.size());
      return true;
    }
    bool Read(uint8_t* buffer, uint32_t want, uint32_t& got) override {
      got = uint32_t(std::min<size_t>(want, bytes_.size() - at_));
      std::memcpy(buffer, bytes_.data() + at_, got);
      at_ += got;
      return true;
    }
    std::string Md5Hex(const tolvar_file::SearchStopQuery*) override { return "md5:" + bytes_; }

   private:
    std::string bytes_;
    size_t at_ = 0;
  };
  std::unique_ptr<rg_Zemlok_ShuJuKu::ContentFile> Open(const zem::Text& path) override {
    const std::string utf8 = zem::Utf16ToUtf8(path);
    {
      std::lock_guard<std::mutex> hold(lock_);
      opened.push_back(utf8);
    }
    auto it = files.find(utf8);
    return it == files.end() ? nullptr : std::make_unique<File>(it->second);
  }
  std::map<std::string, std::string> files;
  std::vector<std::string> opened;

 private:
  std::mutex lock_;
};

struct FixtureRow {
  std::string name;
  FileId parent;
  bool dir;
  int64_t size = 0;
  uint16_t attributes = 0;
  uint16_t rating = 0;
  int64_t modifyTime = 0, createTime = 0, accessTime = 0;
};

// Adds one row the way a scan does; -1 on failure.
FileId AddFixtureRow(rg_WenJianShuJuKu& db, const FixtureRow& r, uint64_t fileNumber);

// The fixture table. Ids of the rows the tests name.
struct Fixture {
  Fixture();
  rg_WenJianShuJuKu db;
  FileId driveC = -1, driveD = -1, work = -1, report = -1, tarGz = -1, readme = -1, gitignore = -1, docs = -1,
         docsA = -1, backupDocs = -1, backupA = -1, backupOld = -1, chinese = -1, aliased = -1, minusOne = -1,
         hiddenSystem = -1, reparse = -1, compressed = -1, noTimes = -1, trailingDot = -1, dirOnlyD = -1,
         gone = -1, goneSub = -1, goneLeaf = -1;
  // The second table, without the attribute field.
  rg_WenJianShuJuKu plain;
  FileId plainRoot = -1, plainFile = -1;
};

// One fixture shared by the tests of a process (built on first use).
Fixture& SharedFixture();
// A second copy of the fixture whose default order is built: a run over
// db.defaultOrderIds reaches the default-order paths.
Fixture& OrderedFixture();

constexpr int64_t kReportModified = 13380170581;  // 2025-01-01 02:03:01 UTC

std::string Str(const char* bytes, int64_t length);

// The plan of a query that must compile (a test failure otherwise).
rg_Zemlok_SQL::rg_SQLPGChaXunJiHua Compiled(const std::string& sql);

}  // namespace sqltest
