/*
 * Drives the notification service over a fake facility that records what it is asked to do, and
 * checks both directions of traffic. Outward, a post leaves an entry in shown() with its details;
 * inward, respond() plays the user's reaction, which the service turns into the stored callback, a
 * button's action or the open handler. The service keeps that state from one post to the next, so
 * many tests post several times and look at what was replaced. Wherever a test posts, initialize()
 * has been awaited first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/notification_service.h"
#include "support/await_task.h"
#include "support/fake_notification_facility.h"
#include "support/fake_time.h"

namespace kestrow {
namespace {

using platform::InterruptionLevel;
using platform::NotificationResponse;
using testing::FakeNotificationFacility;
using testing::awaitTask;

// Gives each test a fresh service that is already initialised, so the facility's call log is not
// empty when the test body starts; the tests here look at shown() instead. Tests that check
// initialisation itself, pass a third constructor argument or end the service early build their
// own.
class NotificationServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { awaitTask(service.initialize()); }

  // Posts with a callback that counts into `runs[index]`.
  void post(const std::string& title, bool enabled, int index) {
    // The index is not checked, so it must be 0 to 2, the slots of `runs`. Awaiting here lets a
    // failed post throw out of this helper.
    awaitTask(service.showPhaseNotification(title, "body", enabled, [this, index] { ++runs[index]; }));
  }

  // Members are initialised in declaration order, so the facility and the time must stay above the
  // service that is built from them.
  std::shared_ptr<FakeNotificationFacility> facility = std::make_shared<FakeNotificationFacility>();
  std::shared_ptr<testing::FakeTime> time = std::make_shared<testing::FakeTime>();
  NotificationService service{facility, time};
  int runs[3] = {0, 0, 0};
};

TEST(NotificationServiceInitialize, DeclaresTheCategoryThenAsksForPermissions) {
  auto facility = std::make_shared<FakeNotificationFacility>();
  NotificationService service(facility, std::make_shared<testing::FakeTime>());
  awaitTask(service.initialize());

  // Sound is left out of the permission request although the foreground defaults have all five
  // flags on. The category carries the "Stop alarm" button and asks for dismissals to be reported
  // as well.
  const platform::NotificationSettings settings{
      .requestOnInitialize = {.alert = true, .sound = false, .badge = true},
      .foregroundDefaults = {true, true, true, true, true},
      .categories = {{.identifier = "focus_phase_category",
                      .actions = {{.identifier = "stop_alarm_action", .title = "Stop alarm", .options = {}}},
                      .options = {platform::NotificationCategoryOption::customDismissAction}}},
  };
  // Stops the test before the indexing below if a call is missing; the two indexes then pin the
  // order, category first and permissions second.
  ASSERT_EQ(facility->calls.size(), 2u);
  EXPECT_EQ(facility->calls[0], FakeNotificationFacility::Call(FakeNotificationFacility::Initialized{settings}));
  EXPECT_EQ(facility->calls[1], FakeNotificationFacility::Call(FakeNotificationFacility::PermissionsRequested{
                                    {.alert = true, .sound = false, .badge = true}}));
}

TEST(NotificationServiceInitialize, FailuresReachTheCaller) {
  // Exactly one step fails in each pass: with true the initialise call fails and permissions would
  // succeed, with false the other way round.
  for (const bool failInitialize : {true, false}) {
    SCOPED_TRACE(failInitialize ? "initialise fails" : "permission request fails");
    auto facility = std::make_shared<FakeNotificationFacility>();
    facility->failInitialize = failInitialize;
    facility->failPermissions = !failInitialize;
    NotificationService service(facility, std::make_shared<testing::FakeTime>());
    EXPECT_THROW(awaitTask(service.initialize()), std::runtime_error);
  }
}

TEST_F(NotificationServiceTest, PostsWithIdZeroNoPayloadNoSoundAndTheCategory) {
  post("Break time", true, 0);
  ASSERT_EQ(facility->shown().size(), 1u);
  // Fields not named here, such as the actions and the display time, take their defaults in the
  // expected record.
  EXPECT_EQ(facility->shown()[0], (FakeNotificationFacility::Shown{
                                      .id = 0,
                                      .title = "Break time",
                                      .body = "body",
                                      .payload = "",
                                      .details = {.presentAlert = true,
                                                  .presentSound = false,
                                                  .presentBadge = true,
                                                  .presentBanner = true,
                                                  .presentList = std::nullopt,
                                                  .interruptionLevel = InterruptionLevel::timeSensitive,
                                                  .categoryIdentifier = "focus_phase_category"},
                                  }));
}

// A notification posted while the bell rings stays up as long as the bell can ring; one posted
// while it is silent keeps the server's default.
TEST(NotificationServiceRinging, StaysUpAsLongAsTheBellItAnnouncesRings) {
  using namespace std::chrono_literals;
  auto facility = std::make_shared<FakeNotificationFacility>();
  std::optional<std::chrono::milliseconds> left = 14'980ms;
  // The callable reads `left` by reference, so changing the variable between posts changes the
  // ringing time the service is told.
  NotificationService service{facility, std::make_shared<testing::FakeTime>(), [&left] { return left; }};
  awaitTask(service.initialize());
  awaitTask(service.showPhaseNotification("Break time", "body", true));
  left = std::nullopt;
  awaitTask(service.showPhaseNotification("Focus time", "body", true));
  ASSERT_EQ(facility->shown().size(), 2u);
  // The first post keeps the 14,980 ms that were left when it was made, though `left` has been
  // emptied since; the second has no time of its own.
  EXPECT_EQ(facility->shown()[0].details.displayFor, std::optional(14'980ms));
  EXPECT_EQ(facility->shown()[1].details.displayFor, std::nullopt);
}

TEST_F(NotificationServiceTest, DisabledCallDoesNothingAndKeepsTheEarlierCallback) {
  post("first", true, 0);
  // The task is kept rather than awaited so that its readiness can be checked straight away.
  auto disabled = service.showPhaseNotification("second", "body", false, [this] { ++runs[1]; });
  EXPECT_TRUE(disabled.isReady());  // completes at once, without the event loop
  EXPECT_EQ(facility->shown().size(), 1u);

  // The response still belongs to the first post: slot 0 counts 1 and slot 1 stays 0, so a
  // disabled call must return before it touches the stored callback.
  facility->respond();
  EXPECT_EQ(runs[0], 1);
  EXPECT_EQ(runs[1], 0);
}

TEST_F(NotificationServiceTest, OnlyTheLatestCallbackRunsAndLeavingItOutClearsIt) {
  facility->respond();  // before any notification: nothing to run, nothing breaks

  post("first", true, 0);
  post("second", true, 1);
  ASSERT_EQ(facility->shown().size(), 2u);
  // The second post reuses id 0, so a response cannot be matched to its notification by id; the
  // latest callback answers.
  EXPECT_EQ(facility->shown()[1].id, 0);

  facility->respond();
  EXPECT_EQ(runs[0], 0);
  EXPECT_EQ(runs[1], 1);

  // No callback is passed, which clears the stored one: the response that follows leaves slot 1 at
  // 1 instead of raising it to 2.
  awaitTask(service.showPhaseNotification("third", "body", true));
  facility->respond();
  EXPECT_EQ(runs[1], 1);
}

TEST_F(NotificationServiceTest, EveryKindOfResponseRunsTheCallbackOnce) {
  post("phase", true, 0);
  const std::string kinds[] = {NotificationResponse::defaultActionIdentifier, "stop_alarm_action",
                               NotificationResponse::dismissActionIdentifier};
  // Running the callback does not use it up. One post answers three responses, and the count goes
  // 1, 2, 3.
  int expected = 0;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind);
    facility->respond({.id = 0, .actionIdentifier = kind, .payload = ""});
    EXPECT_EQ(runs[0], ++expected);
  }
}

// Opening a notification brings the window forward with the click's token, after the bell is
// silenced; "Stop alarm" and a dismissal only silence it.
TEST_F(NotificationServiceTest, OnlyOpeningANotificationOpensTheWindow) {
  // Callback and open handler write to the same list, so comparing it checks their order as well
  // as whether they ran.
  std::vector<std::string> journal;
  service.setOnOpen([&journal](const std::string& token) { journal.push_back("open " + token); });
  awaitTask(service.showPhaseNotification("phase", "body", true, [&journal] { journal.push_back("callback"); }));
  struct Case {
    std::string kind;
    std::string token;
    std::vector<std::string> expected;
  };
  // An empty token still opens the window, giving "open " with nothing after it; a token sent with
  // "Stop alarm" is not passed on.
  const Case cases[] = {
      {NotificationResponse::defaultActionIdentifier, "token-1", {"callback", "open token-1"}},
      {NotificationResponse::defaultActionIdentifier, "", {"callback", "open "}},
      {"stop_alarm_action", "token-2", {"callback"}},
      {NotificationResponse::dismissActionIdentifier, "", {"callback"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind + " " + c.token);
    journal.clear();
    facility->respond({.id = 0, .actionIdentifier = c.kind, .payload = "", .activationToken = c.token});
    EXPECT_EQ(journal, c.expected);
  }
  // Also a notification posted without a callback (the one about phases that passed while closed)
  // opens the window.
  awaitTask(service.showPhaseNotification("while closed", "body", true));
  // The post above replaced the callback with none while the open handler stayed set, so the list
  // holds just the open entry.
  journal.clear();
  facility->respond({.id = 0, .actionIdentifier = NotificationResponse::defaultActionIdentifier});
  EXPECT_EQ(journal, std::vector<std::string>{"open "});
}

// A notification's buttons go with it as its own actions, and pressing one runs its action after
// the callback (the bell goes quiet first); the next notification's buttons replace them, and any
// other response runs none of them.
TEST_F(NotificationServiceTest, APressedButtonRunsItsActionAfterTheCallback) {
  std::vector<std::string> journal;
  const auto button = [&journal](std::string id, std::string label) {
    // The id is captured by value because the parameter is gone by the time the button is pressed;
    // the journal is captured by reference so the test sees the entry.
    return NotificationService::Action{id, label, [&journal, id] { journal.push_back(id); }};
  };
  awaitTask(service.showPhaseNotification("Break started", "body", true, [&journal] { journal.push_back("callback"); },
                                          {button("skip", "Skip break"), button("extend", "+5 min")}));
  ASSERT_EQ(facility->shown().size(), 1u);
  // The buttons arrive in the order given, with each label as the title. "Stop alarm" is not among
  // them, since it belongs to the category.
  EXPECT_EQ(facility->shown()[0].details.actions,
            (std::vector<platform::NotificationAction>{{.identifier = "skip", .title = "Skip break", .options = {}},
                                                       {.identifier = "extend", .title = "+5 min", .options = {}}}));
  struct Case {
    std::string kind;
    std::vector<std::string> expected;
  };
  // An identifier that matches no button, like "unknown", still runs the callback but no action.
  const Case cases[] = {
      {"extend", {"callback", "extend"}},
      {"skip", {"callback", "skip"}},
      {"unknown", {"callback"}},
      {NotificationResponse::dismissActionIdentifier, {"callback"}},
      {"stop_alarm_action", {"callback"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    journal.clear();
    facility->respond({.id = 0, .actionIdentifier = c.kind, .payload = ""});
    EXPECT_EQ(journal, c.expected);
  }
  // The empty braces mean no callback, so the list below can hold action entries alone.
  awaitTask(service.showPhaseNotification("Focus started", "body", true, {}, {button("start", "Start focus")}));
  journal.clear();
  // "skip" came with the previous post and was replaced, so it adds nothing; "start" adds the
  // single expected entry.
  facility->respond({.id = 0, .actionIdentifier = "skip", .payload = ""});
  facility->respond({.id = 0, .actionIdentifier = "start", .payload = ""});
  EXPECT_EQ(journal, std::vector<std::string>{"start"});
  // A post without buttons clears the earlier ones, so a late "start" runs nothing.
  awaitTask(service.showPhaseNotification("Session complete", "body", true));
  EXPECT_TRUE(facility->shown().back().details.actions.empty());
  journal.clear();
  facility->respond({.id = 0, .actionIdentifier = "start", .payload = ""});
  EXPECT_TRUE(journal.empty());
}

// The service must keep the running callback alive while its stored one is being replaced;
// otherwise the closure would be destroyed in the middle of its own call.
TEST_F(NotificationServiceTest, CallbackMayPostTheNextNotificationWhileItRuns) {
  int outerRuns = 0;
  awaitTask(service.showPhaseNotification("first", "body", true, [&] {
    ++outerRuns;
    // Replaces the very callback that is running.
    auto next = service.showPhaseNotification("second", "body", true, [this] { ++runs[2]; });
  }));
  // The first response runs the outer callback, which makes the second post. The next response
  // reaches the new callback, so slot 2 becomes 1 and the outer count stays at 1.
  facility->respond();
  EXPECT_EQ(outerRuns, 1);
  EXPECT_EQ(facility->shown().size(), 2u);
  facility->respond();
  EXPECT_EQ(runs[2], 1);
  EXPECT_EQ(outerRuns, 1);
}

// The callback has to be stored before the facility is asked to show anything, or the failure
// would leave nothing for the response to run.
TEST_F(NotificationServiceTest, PostFailureReachesTheCallerAndTheCallbackIsStillStored) {
  facility->failShow = true;
  EXPECT_THROW(post("phase", true, 0), std::runtime_error);
  facility->respond();
  EXPECT_EQ(runs[0], 1);
}

// The facility outlives the service here because the test holds its own pointer to it. A response
// arriving after the inner scope must not reach the destroyed service or its callback.
TEST(NotificationServiceLifetime, ResponseAfterTheServiceIsGoneRunsNothing) {
  auto facility = std::make_shared<FakeNotificationFacility>();
  int runs = 0;
  {
    NotificationService service(facility, std::make_shared<testing::FakeTime>());
    awaitTask(service.initialize());
    awaitTask(service.showPhaseNotification("phase", "body", true, [&] { ++runs; }));
  }
  facility->respond();
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace kestrow
