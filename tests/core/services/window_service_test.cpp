/*
 * Checks how the main window is set up at start and brought forward later, using a fake window
 * manager that logs its calls by name. In that log "show" marks the start of showing and "shown"
 * its end, which lets the tests tell a pending or failed show from a finished one. Setup does not
 * wait for the show or report its failure, while bringing the window forward does report it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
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
  // Holds the show between "show" and "shown", so setup has to complete with the window still
  // pending.
  manager->holdShow = true;
  WindowService service(manager);
  awaitTask(service.configureMainWindow());
  EXPECT_EQ(manager->calls, (Calls{"waitUntilReadyToShow", "show"}));

  // Opening the gate lets the held show finish, and focus follows only then.
  manager->showGate.open();
  EXPECT_EQ(manager->calls, (Calls{"waitUntilReadyToShow", "show", "shown", "focus"}));
}

TEST(WindowService, WindowManagerFailureReachesTheCallerButAShowFailureDoesNot) {
  auto failing = std::make_shared<FakeWindowManager>();
  failing->failWait = true;
  // The temporary service lives until the end of the full expression, so it is still there while
  // the task is awaited.
  EXPECT_THROW(awaitTask(WindowService(failing).configureMainWindow()), std::runtime_error);
  EXPECT_EQ(failing->calls, Calls{"waitUntilReadyToShow"});

  auto showFails = std::make_shared<FakeWindowManager>();
  showFails->failShow = true;
  EXPECT_NO_THROW(awaitTask(WindowService(showFails).configureMainWindow()));
  EXPECT_EQ(showFails->calls, (Calls{"waitUntilReadyToShow", "show"}));  // no focus after a failed show
}

// The panel icon, a click on a notification and a second launch all bring the window forward this
// way: shown (restored if minimised), then focused, with the click's token kept for the compositor.
TEST(WindowService, BringsTheWindowForwardWithTheClicksToken) {
  auto manager = std::make_shared<FakeWindowManager>();
  WindowService service(manager);
  // Clears a token inherited from the environment the tests run in, which would break the null
  // check below.
  unsetenv("XDG_ACTIVATION_TOKEN");
  awaitTask(service.bringForward());
  EXPECT_EQ(manager->calls, (Calls{"show", "shown", "focus"}));
  EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr);

  awaitTask(service.bringForward("sway-token-1"));
  ASSERT_NE(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr);
  EXPECT_STREQ(std::getenv("XDG_ACTIVATION_TOKEN"), "sway-token-1");
  // The environment belongs to the whole process, so the token is removed before other tests run.
  unsetenv("XDG_ACTIVATION_TOKEN");

  auto failing = std::make_shared<FakeWindowManager>();
  failing->failShow = true;
  EXPECT_THROW(awaitTask(WindowService(failing).bringForward()), std::runtime_error);
}

}  // namespace
}  // namespace kestrow
