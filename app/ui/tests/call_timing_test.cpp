// The counting table in front of the active one: every call reaches the
// table behind it and is counted once under its slot's name, a take starts
// the counts again, and the table behind comes back when it is taken out.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#include "app/ui/render/call_timing.h"
#include "app/ui/render/recording/recording_ops.h"

namespace {

// The prefixes passed in end with "(", which keeps a longer name with the same start out of the
// count.
int Recorded(const std::string& prefix) { return static_cast<int>(ZemRecordingCallsStartingWith(prefix).size()); }

TEST(CallTiming, CountsEachSlotAndPassesEveryCallOn) {
  ZemUseRecordingBackEnd();
  ZemRecordingReset();
  // Taken before the install, to check at the end that removal puts this same table back.
  const ZemRenderOps* recording = ZemActiveOps;
  ASSERT_TRUE(ZemDrawCallTimingInstall());
  EXPECT_FALSE(ZemDrawCallTimingInstall()) << "put in front of itself";
  EXPECT_TRUE(ZemDrawCallTimingInstalled());
  // Throws away whatever was counted so far, so the total below starts at zero.
  ZemDrawCallTimingTake();
  ZemRenderTarget* t = nullptr;
  ASSERT_GE(ZemActiveOps->CreateTarget(nullptr, 16, 16, &t), 0);
  ASSERT_NE(t, nullptr);
  ZemBrush* b = nullptr;
  const ZemColor red{1, 0, 0, 1};
  ZemActiveOps->CreateSolidBrush(t, &red, &b);
  ZemActiveOps->BeginDraw(t);
  const ZemRect r{0, 0, 4, 4};
  for (int i = 0; i < 3; ++i) ZemActiveOps->FillRect(t, &r, b);
  ZemActiveOps->DrawLine(t, {0, 0}, {4, 4}, b, 1, nullptr);
  ZemActiveOps->EndDraw(t);
  EXPECT_EQ(Recorded("FillRect("), 3);
  EXPECT_EQ(Recorded("DrawLine("), 1);
  const std::string taken = ZemDrawCallTimingTake();
  // The total follows the first space: one CreateTarget, CreateSolidBrush, BeginDraw, DrawLine and
  // EndDraw plus three FillRect make 8. The lookups in the recording don't go through the table
  // and add nothing.
  EXPECT_EQ(std::atol(taken.substr(taken.find(' ') + 1).c_str()), 8) << taken;
  for (const char* slot : {" | FillRect 3 ", " | DrawLine 1 ", " | CreateTarget 1 ", " | EndDraw 1 "})
    EXPECT_NE(taken.find(slot), std::string::npos) << slot << " in " << taken;
  EXPECT_EQ(ZemDrawCallTimingTake(), "0.00 0") << "the counts did not start again";
  ZemReleaseBrush(b);
  ZemReleaseTarget(t);
  ZemDrawCallTimingRemove();
  EXPECT_EQ(ZemActiveOps, recording);
  EXPECT_FALSE(ZemDrawCallTimingInstalled());
}

TEST(CallTiming, SlotNamesFollowTheTable) {
  const struct {
    // An offset divided by the size of a pointer is the slot's index, since the table is a row of
    // pointers. Moving a member moves its expected index too, so names left in the old order fail
    // here.
    size_t offset;
    const char* name;
  } slots[] = {
      {offsetof(ZemRenderOps, CreateTarget), "CreateTarget"},
      {offsetof(ZemRenderOps, FillRect), "FillRect"},
      {offsetof(ZemRenderOps, DrawText), "DrawText"},
      {offsetof(ZemRenderOps, PopLayer), "PopLayer"},
      {offsetof(ZemRenderOps, SetLinearEnd), "SetLinearEnd"},
      {offsetof(ZemRenderOps, FreeGeometry), "FreeGeometry"},
      {offsetof(ZemRenderOps, HitTestPosition), "HitTestPosition"},
      {offsetof(ZemRenderOps, UpdateBitmapPixels), "UpdateBitmapPixels"},
  };
  for (const auto& s : slots) EXPECT_STREQ(ZemDrawSlotName(static_cast<int>(s.offset / sizeof(void*))), s.name);
  // One past the last slot gives an empty string, not null.
  EXPECT_STREQ(ZemDrawSlotName(kZemRenderSlotCount), "");
}

}  // namespace
