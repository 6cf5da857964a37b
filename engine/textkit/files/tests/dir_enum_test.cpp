// The walker over a real fixture tree: order, callback results, extension
// sets, and the finder on its own.
#include <gtest/gtest.h>

#include <map>

#include "engine/foundation/win32.h"
#include "engine/textkit/files/dir_enum.h"
#include "engine/textkit/files/drives.h"
#include "engine/textkit/files/tests/test_tree.h"

using namespace tolvar_file;
using files_test::TempTree;

namespace {

// Records every call and answers from a table keyed by entry name.
struct Recorder {
  std::vector<Text> calls;  // folder + name, in call order
  std::map<Text, int32_t> answers;
  Text stopAt;
  std::vector<rg_WenJianJiBenXinXi> infos;

  static int32_t Callback(intptr_t user, const Text& folder, const Text& name, const rg_WenJianJiBenXinXi& info) {
    auto* self = reinterpret_cast<Recorder*>(user);
    self->calls.push_back(folder + name);
    self->infos.push_back(info);
    auto it = self->answers.find(name);
    return it == self->answers.end() ? kEntryList : it->second;
  }
};

Text Rel(const TempTree& t, const Text& path) { return path.substr(t.Root().size()); }

TextArray Relative(const TempTree& t, const TextArray& paths) {
  TextArray out;
  for (const Text& p : paths) out.push_back(Rel(t, p));
  return out;
}

}  // namespace

TEST(DirEnum, DepthFirstFilesBeforeFolders) {
  TempTree t;
  t.WriteFile(L"X\\s\\g", "g");
  t.WriteFile(L"X\\f", "ff");
  rg_w_WenJianMeiJuLei e;
  Recorder r;
  // Root without a trailing backslash: walked as if it had one.
  Text root = t.Path(L"X");
  EXPECT_EQ(e.Enumerate(root, L"*", &Recorder::Callback, reinterpret_cast<intptr_t>(&r)), 3);
  EXPECT_EQ(e.rootFolder, root + L"\\");
  EXPECT_EQ(Relative(t, e.foundPaths), (TextArray{L"X\\f", L"X\\s\\", L"X\\s\\g"}));
  EXPECT_EQ(e.started, 1);
  EXPECT_EQ(e.stopRequested, 0);
  // The root itself and dot entries never reach the callback.
  EXPECT_EQ(Relative(t, r.calls), (TextArray{L"X\\f", L"X\\s", L"X\\s\\g"}));
  // Entry records: sizes, folder attribute, converted times.
  EXPECT_EQ(r.infos[0].size, 2);
  EXPECT_EQ(r.infos[0].name, L"f");
  EXPECT_TRUE(r.infos[1].attributes & kAttributeDirectory);
  EXPECT_EQ(r.infos[1].size, 0);
  for (const auto& info : r.infos) {
    EXPECT_GT(info.writeTime, 40000.0);  // a date after 2009, not 0.0 or the failure date
    EXPECT_GT(info.creationTime, 40000.0);
    EXPECT_GT(info.accessTime, 40000.0);
  }
}

TEST(DirEnum, CallbackResults) {
  TempTree t;
  t.WriteFile(L"a.txt", "");
  t.WriteFile(L"skip\\in_skip.txt", "");
  t.WriteFile(L"hide\\in_hide.txt", "");
  t.WriteFile(L"hide\\deeper\\d.txt", "");
  rg_w_WenJianMeiJuLei e;
  Recorder r;
  r.answers[L"skip"] = kEntrySkipFolder;  // neither listed nor visited
  r.answers[L"hide"] = kEntryNoList;      // visited but not listed
  e.Enumerate(t.Root(), L"*", &Recorder::Callback, reinterpret_cast<intptr_t>(&r));
  TextArray found = Relative(t, e.foundPaths);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (TextArray{L"a.txt", L"hide\\deeper\\", L"hide\\deeper\\d.txt", L"hide\\in_hide.txt"}));
  for (const Text& c : r.calls) EXPECT_EQ(c.find(L"in_skip"), Text::npos) << c;
}

TEST(DirEnum, StopEndsEveryLevel) {
  TempTree t;
  t.WriteFile(L"a\\b\\c\\stop.txt", "");
  t.WriteFile(L"a\\b\\c\\z\\never.txt", "");
  t.WriteFile(L"top.txt", "");
  rg_w_WenJianMeiJuLei e;
  Recorder r;
  r.answers[L"stop.txt"] = kEntryStop;
  const int32_t n = e.Enumerate(t.Root(), L"*", &Recorder::Callback, reinterpret_cast<intptr_t>(&r));
  EXPECT_EQ(e.stopRequested, 1);
  // Listed before the stop: top.txt, a\, a\b\, a\b\c\ (files come first at each level).
  EXPECT_EQ(n, 4);
  EXPECT_EQ(Relative(t, r.calls).back(), L"a\\b\\c\\stop.txt");
  for (const Text& c : r.calls) EXPECT_EQ(c.find(L"never"), Text::npos) << c;

  // Stop on the very first file: nothing listed.
  TempTree one;
  one.WriteFile(L"first.txt", "");
  Recorder r2;
  r2.answers[L"first.txt"] = kEntryStop;
  EXPECT_EQ(e.Enumerate(one.Root(), L"*", &Recorder::Callback, reinterpret_cast<intptr_t>(&r2)), 0);
  EXPECT_EQ(e.stopRequested, 1);
  // The enumerator is reusable: a new walk resets the stop.
  EXPECT_EQ(e.Enumerate(one.Root(), L"*", nullptr, 0), 1);
  EXPECT_EQ(e.stopRequested, 0);
}

TEST(DirEnum, ExtensionSets) {
  TempTree t;
  for (const wchar_t* name : {L"a.txt", L"B.JPG", L"c.jpeg", L"noext", L"d.TXT"}) t.WriteFile(name, "");
  t.WriteFile(L"sub.txt\\inner.jpg", "");
  const struct {
    const wchar_t* list;
    TextArray files;  // sorted, folders excluded
  } cases[] = {
      {L"TXT, Jpg", {L"B.JPG", L"a.txt", L"d.TXT", L"sub.txt\\inner.jpg"}},
      {L" jpeg |,", {L"c.jpeg"}},
      {L" , | \x3000", {}},
      {L"*", {L"B.JPG", L"a.txt", L"c.jpeg", L"d.TXT", L"noext", L"sub.txt\\inner.jpg"}},
      {L"txt|*", {L"B.JPG", L"a.txt", L"c.jpeg", L"d.TXT", L"noext", L"sub.txt\\inner.jpg"}},
  };
  for (const auto& c : cases) {
    rg_w_WenJianMeiJuLei e;
    e.Enumerate(t.Root(), c.list, nullptr, 0);
    TextArray files, folders;
    for (const Text& p : Relative(t, e.foundPaths)) (p.back() == L'\\' ? folders : files).push_back(p);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files) << c.list;
    // Folders are never filtered by extension.
    EXPECT_EQ(folders, (TextArray{L"sub.txt\\"})) << c.list;
  }
  EXPECT_EQ(rg_w_WenJianMeiJuLei::ParseExtensionList(L"TXT, Jpg|txt"), (std::set<Text>{L"jpg", L"txt"}));
}

TEST(DirEnum, HiddenAndSystemEntriesAreReported) {
  TempTree t;
  t.WriteFile(L"h.txt", "");
  t.WriteFile(L"s.txt", "");
  SetFileAttributesW(t.Path(L"h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW(t.Path(L"s.txt").c_str(), FILE_ATTRIBUTE_SYSTEM);
  rg_w_WenJianMeiJuLei e;
  EXPECT_EQ(e.Enumerate(t.Root(), L"txt", nullptr, 0), 2);
  EXPECT_EQ(e.Enumerate(L"", L"*", nullptr, 0), 0);
  EXPECT_EQ(e.foundPaths.size(), 2u);  // an empty root changes nothing
}

TEST(DirEnum, MissingFolderYieldsNothing) {
  rg_w_WenJianMeiJuLei e;
  TempTree t;
  EXPECT_EQ(e.Enumerate(t.Path(L"does_not_exist"), L"*", nullptr, 0), 0);
  EXPECT_EQ(e.stopRequested, 0);
}

TEST(Finder, FindNextStates) {
  TempTree t;
  t.WriteFile(L"only_file.txt", "x");
  rg_w_WenJianChaZhaoLeiEX finder;
  rg_WenJianJiBenXinXi info;
  // No search yet: nothing.
  EXPECT_EQ(finder.FindNext(L"", kWantFilesOnly, 0, info), L"");
  // Folders wanted in a folder of files: nothing, and the search is closed.
  EXPECT_EQ(finder.FindNext(t.Root() + L"*", kAttributeDirectory, 0, info), L"");
  EXPECT_FALSE(finder.IsSearching());
  EXPECT_EQ(finder.FindNext(t.Root() + L"*", kWantFilesOnly, 0, info), L"only_file.txt");
  EXPECT_TRUE(finder.IsSearching());
  EXPECT_EQ(info.size, 1);
  // A copy continues the same search.
  rg_w_WenJianChaZhaoLeiEX copy = finder;
  EXPECT_EQ(copy.FindNext(L"", kWantFilesOnly, 0, info), L"");
  EXPECT_FALSE(finder.IsSearching());
  // Skip attributes pass over entries entirely.
  SetFileAttributesW(t.Path(L"only_file.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(finder.FindNext(t.Root() + L"*", kWantFilesOnly, FILE_ATTRIBUTE_HIDDEN, info), L"");
  // A pattern that cannot start a search.
  EXPECT_EQ(finder.FindNext(t.Root() + L"missing\\*", kWantFilesOnly, 0, info), L"");
}

TEST(Finder, EntryHandlerCanReturnAnEntryEarly) {
  TempTree t;
  t.MakeFolder(L"dir");
  rg_w_WenJianChaZhaoLeiEX finder;
  auto target = std::make_shared<int>(0);
  finder.SetEntryHandler(
      [](void* tg, rg_w_WenJianChaZhaoLeiEX&, int32_t user, uint32_t, const rg_WenJianJiBenXinXi& info) -> int32_t {
        ++*static_cast<int*>(tg);
        return (user == 7 && info.name == L"dir") ? 1 : 0;
      },
      target, 7);
  rg_WenJianJiBenXinXi info;
  // Files only are wanted, but the handler returns the folder.
  EXPECT_EQ(finder.FindNext(t.Root() + L"*", kWantFilesOnly, 0, info), L"dir");
  EXPECT_EQ(*target, 1);
  // A target that is gone is not called.
  target.reset();
  EXPECT_EQ(finder.FindNext(t.Root() + L"*", kWantFilesOnly, 0, info), L"");
}

TEST(DirEnum, EntryRecordClassOperations) {
  rg_WenJianJiBenXinXi a;
  a.name = L"\x4E2D.txt";
  a.attributes = 0x20;
  a.size = int64_t(5) << 33;
  a.creationTime = 45000.25;
  a.accessTime = 45000.5;
  a.writeTime = 45000.75;
  rg_WenJianJiBenXinXi b;
  EXPECT_FALSE(a.Equals(b));
  ASSERT_TRUE(b.ReadFromBuffer(a.WriteToBuffer()));
  EXPECT_TRUE(a.Equals(b));
  b.writeTime += 1e-7;  // doubles equal within 1e-6
  EXPECT_TRUE(a.Equals(b));
  b.writeTime += 1e-3;
  EXPECT_FALSE(a.Equals(b));
  // Stream form: name as byte count + UTF-16 with its terminator, then the
  // numbers at their widths.
  EXPECT_EQ(a.WriteToBuffer().size(), 4u + 6 * 2 + 4 + 8 + 3 * 8);
  b.Reset();
  EXPECT_TRUE(b.Equals(rg_WenJianJiBenXinXi()));
  // A truncated stream is refused.
  zem::ByteBuffer cut = a.WriteToBuffer();
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(b.ReadFromBuffer(cut));

  rg_w_WenJianMeiJuLei e;
  TempTree t;
  t.WriteFile(L"x.txt", "");
  e.Enumerate(t.Root(), L"*", nullptr, 0);
  auto clone = e.Clone();
  EXPECT_TRUE(clone->Equals(e));
  EXPECT_EQ(static_cast<rg_w_WenJianMeiJuLei&>(*clone).foundPaths, e.foundPaths);
}
