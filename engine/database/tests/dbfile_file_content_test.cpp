// Tests of file content and MD5: real files named by rows of a database,
// reads at exactly the limit and one byte over, refusals before any read,
// short reads and cancellation through an injected file layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/database/content/file_content.h"
#include "engine/foundation/text/text_utils.h"

using namespace rg_Zemlok_ShuJuKu;
using zem::FileId;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kMiB = 1048576;

class DbFileContent : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: ctest runs the tests as parallel processes.
    dir_ = fs::current_path() / "dbfile_test_files" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void Build(bool sizeField) {
    if (sizeField) db_.AddField(kFieldSize, L"");
    db_.ResetFieldTable();
    // The folder's own path, one row per name from the drive down.
    const std::string path = zem::Utf16ToUtf8(dir_.wstring());
    FileId parent = -1;
    size_t start = 0;
    while (start < path.size()) {
      size_t end = path.find('\\', start);
      if (end == std::string::npos) end = path.size();
      if (end > start) parent = Add(path.substr(start, end - start), parent, true, 0);
      start = end + 1;
    }
    folder_ = parent;
  }
  FileId Add(const std::string& name, FileId parent, bool dir, uint64_t size) {
    zem::Text err;
    const FileId id = db_.AllocRow(1, &err);
    db_.SetNameIndex(id, db_.NameStore().FindOrAddName({name.c_str(), static_cast<int32_t>(name.size())}));
    db_.SetFileType(id, dir ? kDirectoryType : 1);
    db_.SetSize(id, size);
    db_.SetParent(id, parent);
    return id;
  }
  // A file on disk and its row (stored size = the real size unless given).
  FileId File(const std::string& name, const std::string& content, int64_t storedSize = -1) {
    std::ofstream(dir_ / zem::Utf8ToUtf16(name), std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    return Add(name, folder_, false, storedSize >= 0 ? static_cast<uint64_t>(storedSize) : content.size());
  }
  std::string Read(FileId id, ContentFileSystem* files = nullptr, ContentReadCallback cb = nullptr, intptr_t user = 0) {
    FileContent c = ReadFileContent(db_, rules_, id, cb, user, files);
    if (!c.data) {
      EXPECT_EQ(c.length, 0);
      return "<empty>";
    }
    EXPECT_EQ(c.data[c.length], 0) << "zero byte after the content";
    std::string s(reinterpret_cast<char*>(c.data), static_cast<size_t>(c.length));
    FreeFileContent(c);
    return s;
  }

  fs::path dir_;
  rg_WenJianShuJuKu db_;
  rg_XianZhiWenJianDouQu rules_;
  FileId folder_ = -1;
};

// Counts the reads of the real file system, optionally returning few bytes.
class CountingFiles : public ContentFileSystem {
 public:
  int opens = 0, reads = 0;
  uint32_t maxChunk = 0xFFFFFFFF;
  int64_t extraSize = 0;  // added to the second size query
  std::unique_ptr<ContentFile> Open(const zem::Text& path) override {
    ++opens;
    auto real = WindowsContentFileSystem().Open(path);
    if (!real) return nullptr;
    return std::make_unique<File>(this, std::move(real));
  }

 private:
  struct File : ContentFile {
    File(CountingFiles* o, std::unique_ptr<ContentFile> r) : owner(o), real(std::move(r)) {}
    CountingFiles* owner;
    std::unique_ptr<ContentFile> real;
    int sizeCalls = 0;
    bool Size(int64_t& s) override {
      if (!real->Size(s)) return false;
      if (++sizeCalls == 2) s += owner->extraSize;
      return true;
    }
    bool Read(uint8_t* b, uint32_t want, uint32_t& got) override {
      ++owner->reads;
      return real->Read(b, std::min(want, owner->maxChunk), got);
    }
    std::string Md5Hex(const tolvar_file::SearchStopQuery* s) override { return real->Md5Hex(s); }
  };
};

struct StopAfter : tolvar_file::SearchStopQuery {
  mutable int calls = 0;
  int stopAt = 0;
  int IsCancelled() const override { return ++calls > stopAt ? 1 : 0; }
};

}  // namespace

TEST_F(DbFileContent, LimitsAndRefusals) {
  Build(true);
  const FileId exact = File("exact.txt", std::string(2 * kMiB, 'a'));
  const FileId over = File("over.txt", std::string(2 * kMiB + 1, 'b'));
  const FileId empty = File("empty.txt", "");
  const FileId exe = File("tool.exe", "MZ");
  const FileId gone = File("gone.txt", "x");
  db_.FreeRow(gone);
  const std::string whole = Read(exact);
  EXPECT_EQ(whole.size(), static_cast<size_t>(2 * kMiB));
  EXPECT_EQ(Read(over), "<empty>");
  EXPECT_EQ(Read(empty), "<empty>");
  EXPECT_EQ(Read(exe), "<empty>");  // not on the white list
  EXPECT_EQ(Read(folder_), "<empty>");
  EXPECT_EQ(Read(gone), "<empty>");
  EXPECT_EQ(Read(-1), "<empty>");
  EXPECT_EQ(Read(db_.RowCount() + 5), "<empty>");
  // Another process holds the file open for writing (sharing): still read.
  {
    std::ofstream holder(dir_ / L"exact.txt", std::ios::binary | std::ios::in);
    EXPECT_EQ(Read(exact).size(), static_cast<size_t>(2 * kMiB));
  }
}

TEST_F(DbFileContent, StoredSizeSkipsWithoutOpeningAndGrownFileIsRefused) {
  Build(true);
  // Stored above the limit: not even opened.
  const FileId bigStored = File("big.txt", "small", 3 * kMiB);
  CountingFiles files;
  EXPECT_EQ(Read(bigStored, &files), "<empty>");
  EXPECT_EQ(files.opens, 0);
  // Stored 1 KiB, grown to 3 MiB on disk: refused after the size query.
  const FileId grown = File("grown.txt", std::string(3 * kMiB, 'g'), 1024);
  EXPECT_EQ(Read(grown, &files), "<empty>");
  EXPECT_EQ(files.opens, 1);
  EXPECT_EQ(files.reads, 0);
}

TEST_F(DbFileContent, WithoutSizeFieldRulesUseTheRealSize) {
  Build(false);
  const FileId ok = File("a.md", "hello");
  const FileId big = File("b.md", std::string(2 * kMiB + 1, 'x'));
  EXPECT_EQ(Read(ok), "hello");
  EXPECT_EQ(Read(big), "<empty>");
  ASSERT_TRUE(rules_.SetJSON(L"{\"白名单\":[{\"通配符\":\"*.md\",\"限制大小\":1}]}"));
  EXPECT_EQ(Read(big), "<empty>");
  EXPECT_EQ(Read(ok), "hello");
}

TEST_F(DbFileContent, ShortReadsCallbackAndShrinkingFiles) {
  Build(true);
  const std::string text(100000, 'z');
  const FileId id = File("c.txt", text);
  CountingFiles files;
  files.maxChunk = 30000;
  EXPECT_EQ(Read(id, &files), text);
  EXPECT_EQ(files.reads, 4);
  // The callback is asked after every request that left bytes missing; 1 stops.
  struct Calls {
    int n = 0;
    int64_t lastRemaining = 0;
  } calls;
  auto cb = [](intptr_t user, int, int, int64_t total, int64_t remaining) {
    Calls* c = reinterpret_cast<Calls*>(user);
    ++c->n;
    c->lastRemaining = remaining;
    EXPECT_EQ(total, 100000);
    return c->n == 2 ? 1 : 0;
  };
  EXPECT_EQ(Read(id, &files, cb, reinterpret_cast<intptr_t>(&calls)), "<empty>");
  EXPECT_EQ(calls.n, 2);
  EXPECT_EQ(calls.lastRemaining, 40000);
  // A file that reports more bytes than it holds gives the bytes that came.
  files.extraSize = 50;
  files.maxChunk = 0xFFFFFFFF;
  EXPECT_EQ(Read(id, &files), text);
}

TEST_F(DbFileContent, Md5OfFiles) {
  Build(true);
  const FileId abc = File("abc.bin", "abc");
  const FileId empty = File("empty.bin", "");
  const FileId big = File("big.bin", std::string(3 * kMiB + 7, 'q'));
  EXPECT_EQ(GetFileMd5(db_, abc, nullptr), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(GetFileMd5(db_, empty, nullptr), "d41d8cd98f00b204e9800998ecf8427e");
  const std::string bigMd5 = GetFileMd5(db_, big, nullptr);  // above every read limit
  EXPECT_EQ(bigMd5.size(), 32u);
  EXPECT_EQ(GetFileMd5(db_, folder_, nullptr), "");
  EXPECT_EQ(GetFileMd5(db_, -1, nullptr), "");
  StopAfter stopNow;
  EXPECT_EQ(GetFileMd5(db_, abc, &stopNow), "");
  StopAfter stopLater;
  stopLater.stopAt = 2;  // stops after the first full block
  EXPECT_EQ(GetFileMd5(db_, big, &stopLater), "");
  StopAfter never;
  never.stopAt = 1000;
  EXPECT_EQ(GetFileMd5(db_, big, &never), bigMd5);
}
