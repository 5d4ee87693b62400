/*
 * Checks how a time in seconds is formatted as minutes and seconds, including values no int can
 * hold, and that a process reset restores the platform flag.
 */
#include <limits>

#include <gtest/gtest.h>

#include "common/Tool.h"
#include "engine/backend/headless/HeadlessRunner.h"

using velnor::Tool;

TEST(ToolZamanStr, FormatsWholeSecondsAsMinutesAndSeconds) {
  struct Case {
    float zaman;
    const char* beklenen;
  };
  // Minutes are not wrapped into hours: 6000 / 60 gives "100:00".
  const Case cases[] = {
      {0.0f, "00:00"},    {0.99f, "00:00"},   {59.999f, "00:59"},  {60.0f, "01:00"},
      {75.5f, "01:15"},   {599.0f, "09:59"},  {3599.9f, "59:59"},  {6000.0f, "100:00"},
      {-0.5f, "00:00"},   // truncated toward zero, not floored
  };
  for (const auto& c : cases) EXPECT_EQ(Tool::getZamanStr(c.zaman), c.beklenen) << c.zaman;
}

TEST(ToolZamanStr, HugeAndNonFiniteValuesStayDefined) {
  EXPECT_EQ(Tool::getZamanStr(std::numeric_limits<float>::quiet_NaN()), "00:00");
  // 1e30 lies far outside the range of int, so only a non-empty result is required, not a
  // particular text.
  EXPECT_FALSE(Tool::getZamanStr(1e30f).empty());
  EXPECT_FALSE(Tool::getZamanStr(-1e30f).empty());
}

TEST(ToolPlatform, DesktopFlagComesBackAfterAProcessReset) {
  eng::resetProcessState();
  EXPECT_FALSE(Tool::isAndroid);
  // Changed by hand first, so that the second reset has something to undo.
  Tool::isAndroid = true;
  eng::resetProcessState();
  EXPECT_FALSE(Tool::isAndroid);
}
