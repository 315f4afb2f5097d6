#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/window_service.h"
#include "support/await_task.h"
#include "support/fake_window_manager.h"

namespace kestrow {
namespace {

using testing::FakeWindowManager;
using testing::awaitTask;
using Calls = std::vector<std::string>;

TEST(WindowService, AppliesTheWindowOptionsThenShowsAndFocuses) {
  auto manager = std::make_shared<FakeWindowManager>();
  WindowService service(manager);
  awaitTask(service.configureMainWindow());

  ASSERT_EQ(manager->appliedOptions.size(), 1u);
  const platform::WindowOptions expected{
      .size = QSize(980, 660),
      .center = true,
      .minimumSize = QSize(880, 600),
      .backgroundColor = QColor(0, 0, 0, 0),
      .titleBarStyle = platform::TitleBarStyle::hidden,
  };
  EXPECT_EQ(manager->appliedOptions[0], expected);
  EXPECT_EQ(manager->appliedOptions[0].backgroundColor->alpha(), 0);
  EXPECT_EQ(manager->calls, (Calls{"waitUntilReadyToShow", "show", "shown", "focus"}));
}

TEST(WindowService, CompletesWhileTheWindowIsStillBeingShown) {
  auto manager = std::make_shared<FakeWindowManager>();
  manager->holdShow = true;
  WindowService service(manager);
  awaitTask(service.configureMainWindow());
  EXPECT_EQ(manager->calls, (Calls{"waitUntilReadyToShow", "show"}));

  manager->showGate.open();
  EXPECT_EQ(manager->calls, (Calls{"waitUntilReadyToShow", "show", "shown", "focus"}));
}

TEST(WindowService, WindowManagerFailureReachesTheCallerButAShowFailureDoesNot) {
  auto failing = std::make_shared<FakeWindowManager>();
  failing->failWait = true;
  EXPECT_THROW(awaitTask(WindowService(failing).configureMainWindow()), std::runtime_error);
  EXPECT_EQ(failing->calls, Calls{"waitUntilReadyToShow"});

  auto showFails = std::make_shared<FakeWindowManager>();
  showFails->failShow = true;
  EXPECT_NO_THROW(awaitTask(WindowService(showFails).configureMainWindow()));
  EXPECT_EQ(showFails->calls, (Calls{"waitUntilReadyToShow", "show"}));  // no focus after a failed show
}

}  // namespace
}  // namespace kestrow
