// The About page's system name and build time texts.
#include <gtest/gtest.h>

#include "app/links/system_texts.h"
#include "app/base/localisation.h"

namespace {

TEST(SystemTexts, NamesOfVersions) {
  const struct {
    uint32_t major, minor, build;
    const wchar_t* text;
  } cases[] = {{10, 0, 19045, L"Windows 10 (Build 19045)"}, {10, 0, 21999, L"Windows 10 (Build 21999)"},
               {10, 0, 22000, L"Windows 11 (Build 22000)"}, {6, 3, 9600, L"Windows 8.1 (Build 9600)"},
               {6, 2, 9200, L"Windows 8 (Build 9200)"},     {6, 1, 7601, L"Windows 7 (Build 7601)"},
               {6, 0, 6002, L"Windows 6.0 (Build 6002)"}};
  for (const auto& c : cases) EXPECT_EQ(ZemOsNameFromVersion(c.major, c.minor, c.build), c.text);
  // What this system answers, for the record.
  std::printf("system: %ls\n", ZemOsNameText().c_str());
  EXPECT_EQ(ZemOsNameText().rfind(L"Windows ", 0), 0u);
}

TEST(SystemTexts, BuildTimeOfAStamp) {
  // 2026-01-11 21:06:40 UTC; the tests run with TZ=UTC.
  EXPECT_EQ(ZemBuildTimeFromStamp(1768165600), L"2026-01-11 21:06:40");
  EXPECT_EQ(ZemBuildTimeFromStamp(0), L"设置.关于.未知");
  const std::wstring own = ZemBuildTimeText();
  EXPECT_FALSE(own.empty());
}

}  // namespace
