#include <gtest/gtest.h>

#include "platform/ui/circular_progress_indicator.h"
#include "ui_kit_test_theme.h"

namespace kestrow::platform {
namespace {

using ProgressIndicatorTest = UiKitTest;

TEST_F(ProgressIndicatorTest, SpinsOnlyWhileVisible) {
  QWidget page;
  auto* indicator = new CircularProgressIndicator(&page);
  EXPECT_FALSE(indicator->isAnimating());

  page.show();
  EXPECT_TRUE(indicator->isAnimating());

  indicator->hide();
  EXPECT_FALSE(indicator->isAnimating());
  indicator->show();
  EXPECT_TRUE(indicator->isAnimating());

  // Hiding the page it stands on stops it as well.
  page.hide();
  EXPECT_FALSE(indicator->isAnimating());
}

}  // namespace
}  // namespace kestrow::platform
