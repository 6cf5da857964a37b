// A window's language: every live window's held status text is made again
// in its own language at once; a text something else wrote stays.
#include <gtest/gtest.h>

#include "app/base/localisation.h"
#include "app/core/tests/core_fixture.h"
#include "app/windowing/appearance.h"

namespace {

class Language : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ZemLanguageTables()[0][L"状态栏.就绪"] = L"就绪";
    ZemLanguageTables()[2][L"状态栏.就绪"] = L"Ready";
    ZemLanguageTables()[0][L"状态栏.共N项"] = L"共 {0} 项";
    ZemLanguageTables()[2][L"状态栏.共N项"] = L"{0} items";
  }
  void TearDown() override {
    for (int l : {0, 2}) {
      ZemLanguageTables()[l].erase(L"状态栏.就绪");
      ZemLanguageTables()[l].erase(L"状态栏.共N项");
    }
    CoreTest::TearDown();
  }
};

TEST_F(Language, ChoosingEnglishMakesTheHeldStatusTextsAgainAtOnce) {
  ZemSearchWindow* a = ZemSearchWindow::Create(false, 1);
  ZemSearchWindow* b = ZemSearchWindow::Create(false, 2);
  ZemSearchWindow* c = ZemSearchWindow::Create(false, 3);
  ASSERT_TRUE(a && b && c);
  for (ZemSearchWindow* w : {a, b, c}) w->language = 0;
  ZemSetStatusKey(a, L"状态栏.就绪");
  ZemSetStatusKey(b, L"状态栏.共N项", L"12");
  ZemSetStatusKey(c, L"状态栏.就绪");
  c->statusText = L"正在搜索…";  // written since: not a held text any more
  EXPECT_EQ(a->statusText, L"就绪");
  EXPECT_EQ(b->statusText, L"共 12 项");

  ZemSetLanguage(a, 2);
  EXPECT_EQ(a->language, 2);
  EXPECT_EQ(a->statusText, L"Ready");
  EXPECT_EQ(b->statusText, L"共 12 项") << "another window keeps its own language";
  EXPECT_EQ(c->statusText, L"正在搜索…");
  ZemSetLanguage(b, 2);
  EXPECT_EQ(b->statusText, L"12 items");
  ZemSetLanguage(a, 0);
  EXPECT_EQ(a->statusText, L"就绪");
  EXPECT_EQ(b->statusText, L"12 items");
}

}  // namespace
