// Registered file types: the association scan over a dictionary registry,
// command-line parsing, and on the real registry of the test prefix an
// association written, found and removed again. One test builds the rules
// of the test prefix itself and prints them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/foundation/win32.h"
#include "engine/indexing/rating/rating.h"
#include "engine/indexing/rating/registered_types.h"
#include "engine/indexing/tests/rating_fakes.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {
namespace {

using testing_support::DictionaryRegistry;
using testing_support::FakeEnvironment;
using Strings = std::vector<std::string>;

TEST(RatingRegisteredTypes, ExtractExecutablePath) {
  struct Case {
    const wchar_t* command;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"\"C:\\Program Files\\App\\app.exe\" \"%1\"", L"C:\\Program Files\\App\\app.exe"},
      {L"C:\\Windows\\notepad.exe %1", L"C:\\Windows\\notepad.exe"},
      {L"C:\\Program Files\\App\\app.exe %1", L"C:\\Program Files\\App\\app.exe"},
      {L"\"  C:\\a b\\x.exe \u3000\" /x", L"C:\\a b\\x.exe"},  // the quoted part is trimmed
      {L"C:\\APP.EXE /open", L"C:\\APP.EXE"},
      {L"\"C:\\unbalanced\\app.exe %1", L"C:\\unbalanced\\app.exe %1"},
      {L"C:\\a\"b.exe", L"C:\\a"},  // a later quote ends the scan
      {L"rundll32.exe shell32.dll,x", L"rundll32.exe"},
      {L"", L""},
      {L"\"\"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractExecutablePath(c.command), c.expected) << c.command;
}

TEST(RatingRegisteredTypes, ScanOverADictionary) {
  DictionaryRegistry reg;
  reg.AddExtension(L".TXT", L"txtfile");
  reg.AddVerb(L"txtfile", L"open", L"C:\\Windows\\system32\\NOTEPAD.EXE %1");
  // Several extensions of one type, one of whose verbs runs an absolute path.
  reg.AddExtension(L".jpg", L"PhotoViewer.File");
  reg.AddExtension(L".jpeg", L"PhotoViewer.File");
  reg.AddVerb(L"PhotoViewer.File", L"edit", L"mspaint.exe \"%1\"");
  reg.AddVerb(L"PhotoViewer.File", L"open", L"\"C:\\Program Files\\Viewer\\view.exe\" \"%1\"");
  // A program name without a path, and an unexpanded variable (a REG_SZ
  // value keeps its %...%): neither registers anything.
  reg.AddExtension(L".dll", L"dllfile");
  reg.AddVerb(L"dllfile", L"run", L"rundll32.exe \"%1\"");
  reg.AddExtension(L".ini", L"inifile");
  reg.AddVerb(L"inifile", L"open", L"%SystemRoot%\\system32\\NOTEPAD.EXE %1");
  // A type with no Shell key, and a network program path.
  reg.AddExtension(L".orphan", L"NoSuch.Type");
  reg.AddExtension(L".net", L"netfile");
  reg.AddVerb(L"netfile", L"open", L"\\\\server\\tools\\net.exe %1");
  // Keys that are not extensions, and an extension listed in both views.
  reg.AddKey(L"txtfile");
  reg.AddKey(L".log", true, true);
  reg.SetValue(L".log\\", L"txtfile");

  ProgramMap programs;
  ScanFileAssociations(reg, programs);
  ASSERT_EQ(programs.count(L"notepad.exe"), 1u);
  EXPECT_EQ(programs[L"notepad.exe"], (TextArray{L"*.TXT", L"*.log"}));  // .log once though listed twice
  EXPECT_EQ(programs[L"view.exe"], (TextArray{L"*.jpg", L"*.jpeg"}));
  EXPECT_EQ(programs[L"net.exe"], (TextArray{L"*.net"}));
  EXPECT_EQ(programs.size(), 3u);

  const Strings extensions = CollectRegisteredExtensions(reg);
  EXPECT_EQ(extensions, (Strings{"jpeg", "jpg", "log", "net", "txt"}));

  // In the rating: .TXT was collected as txt; a name ending in .TXT still
  // misses the set (and the score table).
  FakeEnvironment env;
  rg_WenJianPingFenLei rater(env, reg);
  EXPECT_TRUE(rater.IsRegisteredExtension("txt"));
  EXPECT_FALSE(rater.IsRegisteredExtension("TXT"));
  EXPECT_EQ(rater.ExtensionScore("a.log", 5, 0), 0);
  EXPECT_EQ(rater.ExtensionScore("a.LOG", 5, 0), -50);
  EXPECT_EQ(rater.ExtensionScore("a.ini", 5, 0), 1);  // its own score
  EXPECT_EQ(rater.ExtensionScore("a.orphan", 8, 0), -50);
}

TEST(RatingRegisteredTypes, EmptyRegistryGivesNothing) {
  DictionaryRegistry reg;
  EXPECT_TRUE(CollectRegisteredExtensions(reg).empty());
  reg.AddExtension(L".x", L"");  // empty type name: no Shell key below ""
  EXPECT_TRUE(CollectRegisteredExtensions(reg).empty());
}

// Writes HKEY_CLASSES_ROOT keys of the test prefix and removes them again.
class ClassesRootKeys {
 public:
  ~ClassesRootKeys() {
    for (const std::wstring& k : created_) RegDeleteTreeW(HKEY_CLASSES_ROOT, k.c_str());
  }
  bool Set(const std::wstring& key, DWORD type, const std::wstring& value) {
    HKEY h = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
      return false;
    const std::wstring top = key.substr(0, key.find(L'\\'));
    if (std::find(created_.begin(), created_.end(), top) == created_.end()) created_.push_back(top);
    const LSTATUS s = RegSetValueExW(h, nullptr, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                                     DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    return s == ERROR_SUCCESS;
  }

 private:
  std::vector<std::wstring> created_;
};

TEST(RatingRegisteredTypes, RealRegistryExpandsOnlyExpandableValues) {
  const std::wstring command = L"%SystemRoot%\\system32\\ZEMRATE.EXE %1";
  {
    ClassesRootKeys keys;
    ASSERT_TRUE(keys.Set(L".zemrateexp", REG_SZ, L"ZemRate.Expand"));
    ASSERT_TRUE(keys.Set(L"ZemRate.Expand\\Shell\\open\\Command", REG_EXPAND_SZ, command));
    ASSERT_TRUE(keys.Set(L".zemrateplain", REG_SZ, L"ZemRate.Plain"));
    ASSERT_TRUE(keys.Set(L"ZemRate.Plain\\Shell\\open\\Command", REG_SZ, command));

    const AssociationRegistry& real = SystemAssociationRegistry();
    EXPECT_EQ(real.ReadText(L".zemrateexp\\"), L"ZemRate.Expand");
    const std::wstring expanded = real.ReadText(L"ZemRate.Expand\\Shell\\open\\Command\\");
    EXPECT_NE(expanded.find(L"\\system32\\ZEMRATE.EXE %1"), std::wstring::npos) << expanded;
    EXPECT_EQ(expanded.find(L'%'), expanded.find(L"%1"));  // only %1 is left
    EXPECT_EQ(real.ReadText(L"ZemRate.Plain\\Shell\\open\\Command\\"), command);

    ProgramMap programs;
    ScanFileAssociations(real, programs);
    ASSERT_EQ(programs.count(L"zemrate.exe"), 1u);
    EXPECT_EQ(programs[L"zemrate.exe"], TextArray{L"*.zemrateexp"});
    const Strings extensions = CollectRegisteredExtensions(real);
    EXPECT_TRUE(std::binary_search(extensions.begin(), extensions.end(), "zemrateexp"));
    EXPECT_FALSE(std::binary_search(extensions.begin(), extensions.end(), "zemrateplain"));
  }
  // Removed again.
  HKEY h = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, L".zemrateexp", 0, KEY_READ, &h), ERROR_SUCCESS);
  EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"ZemRate.Plain", 0, KEY_READ, &h), ERROR_SUCCESS);
}

// The rules of the test prefix's own machine; printed for the record.
TEST(RatingRegisteredTypes, RulesOfTheTestPrefix) {
  rg_WenJianPingFenLei rater;
  auto print = [](const char* kind, const std::string& text, int32_t a, int32_t b) {
    std::printf("%s\t%s\t%d\t%d\n", kind, text.c_str(), int(a), int(b));
  };
  for (const auto& r : rater.NegativePathRules()) print("path-", r.pattern, r.firstScore, r.secondScore);
  for (const auto& r : rater.OtherPathRules()) print("path+", r.pattern, r.firstScore, r.secondScore);
  for (const auto& r : rater.PrefixRules()) print("prefix", r.prefix, r.firstScore, r.secondScore);
  for (const auto& r : rater.SegmentRules()) print("segment", r.name, r.score, 0);
  std::string registered;
  for (const auto& e : rater.RegisteredExtensions()) registered += e + " ";
  std::printf("registered\t%s\n", registered.c_str());
  std::fflush(stdout);

  // The prefix has a C: system drive, a desktop and the Windows folders.
  EXPECT_EQ(rater.NegativePathRules().size() + rater.OtherPathRules().size(), 18u);
  EXPECT_EQ(rater.PrefixRules().size(), 8u);
  EXPECT_EQ(rater.SegmentRules().size(), 5u);
  EXPECT_EQ(rater.OtherPathRules()[0].pattern.rfind("C:\\ProgramData\\", 0), 0u);
  EXPECT_TRUE(std::is_sorted(rater.RegisteredExtensions().begin(), rater.RegisteredExtensions().end()));
  // A path on the prefix's own desktop gets the desktop bonus.
  const std::string desktop = rater.OtherPathRules()[1].pattern;  // "<desktop>\*.lnk"
  const std::string link = desktop.substr(0, desktop.size() - 5) + "Word.lnk";
  EXPECT_EQ(rater.PathRuleScore(link.data(), int32_t(link.size()), 0), 80) << link;
}

}  // namespace
}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
