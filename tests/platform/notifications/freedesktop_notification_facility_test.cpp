#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/notifications/freedesktop_notification_facility.h"
#include "platform/notifications/notification_error.h"
#include "support/await_task.h"

namespace kestrow::platform {
namespace {

using testing::awaitTask;

// The server side of the protocol, in memory: hands out ids the way a server does and lets the
// test emit its signals.
class FakeServer final : public NotificationServer {
 public:
  bool listen(Listener next) override {
    listener = std::move(next);
    return connected;
  }
  QCoro::Task<uint> notify(ServerNotification notification) override {
    notified.push_back(notification);
    if (failNotify) throw NotificationError("no server");
    if (answerAt != nullptr) co_await *answerAt;
    co_return notification.replacesId != 0 ? notification.replacesId : nextId++;
  }
  QCoro::Task<> closeNotification(uint serverId) override {
    closed.push_back(serverId);
    co_return;
  }
  QCoro::Task<QStringList> capabilities() override {
    ++capabilitiesAsked;
    if (failCapabilities) throw NotificationError("no answer");
    co_return capabilityList;
  }

  Listener listener;
  bool connected = true;
  bool failNotify = false;
  // The server answers a post only once this opens.
  Latch* answerAt = nullptr;
  uint nextId = 7;
  std::vector<ServerNotification> notified;
  std::vector<uint> closed;
  QStringList capabilityList{"actions", "body"};
  bool failCapabilities = false;
  int capabilitiesAsked = 0;
};

const NotificationCategory stopCategory{
    .identifier = "phase",
    .actions = {{.identifier = "stop", .title = "Stop it", .options = {}}},
    .options = {NotificationCategoryOption::customDismissAction},
};
const NotificationCategory quietCategory{.identifier = "quiet", .actions = {}, .options = {}};

class FreedesktopFacilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<FakeServer>();
    server = owned.get();
    facility = std::make_unique<FreedesktopNotificationFacility>(std::move(owned));
    NotificationSettings settings{.categories = {stopCategory, quietCategory}};
    EXPECT_EQ(awaitTask(facility->initialize(settings, [this](const NotificationResponse& r) { responses.push_back(r); })),
              std::optional<bool>(true));
  }

  // Details given by a test replace the default whole, so the category must be named again or the
  // notification has none.
  void show(int id, NotificationDetails details = {.categoryIdentifier = "phase"}, std::string payload = "p") {
    awaitTask(facility->show(id, "Title", "Body", payload, details));
  }

  FakeServer* server = nullptr;
  std::unique_ptr<FreedesktopNotificationFacility> facility;
  std::vector<NotificationResponse> responses;
};

TEST_F(FreedesktopFacilityTest, PostsTheCategoryActionsWithoutSoundUnderOurName) {
  show(0, {.presentSound = false, .interruptionLevel = InterruptionLevel::timeSensitive, .categoryIdentifier = "phase"});
  ASSERT_EQ(server->notified.size(), 1u);
  const auto& sent = server->notified[0];
  EXPECT_EQ(sent.appName, "Kestrow");
  EXPECT_EQ(sent.replacesId, 0u);
  EXPECT_EQ(sent.summary, "Title");
  EXPECT_EQ(sent.body, "Body");
  EXPECT_EQ(sent.actions, (QStringList{"default", "Open", "stop", "Stop it"}));
  EXPECT_EQ(sent.hints.value("suppress-sound"), QVariant(true));
  EXPECT_EQ(sent.hints.value("urgency"), QVariant::fromValue(uchar(1)));
  // QVariant compares numbers of different types by value, so an int 1 would pass the check above;
  // the type needs its own.
  EXPECT_EQ(sent.hints.value("urgency").metaType(), QMetaType::fromType<uchar>());  // a D-Bus byte
  EXPECT_EQ(sent.expireTimeout, -1);
}

// The server shows the program's icon beside its notifications and ties them to its desktop
// entry, both named by the application id; without one, neither is claimed.
TEST(FreedesktopFacility, TheApplicationIdNamesTheIconAndTheDesktopEntry) {
  for (const QString& id : {QStringLiteral("io.example.Timer"), QString()}) {
    SCOPED_TRACE(id.toStdString());
    auto owned = std::make_unique<FakeServer>();
    FakeServer* server = owned.get();
    FreedesktopNotificationFacility facility(std::move(owned), id);
    awaitTask(facility.initialize({}, [](const NotificationResponse&) {}));
    awaitTask(facility.show(0, "Title", "Body", "", {}));
    ASSERT_EQ(server->notified.size(), 1u);
    EXPECT_EQ(server->notified[0].appIcon, id);
    EXPECT_EQ(server->notified[0].hints.value("desktop-entry").toString(), id);
    // A missing hint also reads as an empty string, so for the empty id the line above cannot tell
    // absent from empty; this one does.
    EXPECT_EQ(server->notified[0].hints.contains("desktop-entry"), !id.isEmpty());
  }
}

// Where no icon theme holds the icon, its pixels go instead of the name, which the server could
// only show as a broken icon; they are asked for once.
TEST(FreedesktopFacility, TheIconsPixelsTakeThePlaceOfANameNoThemeHolds) {
  const NotificationImage pixels{.width = 1, .height = 1, .rowstride = 4, .data = QByteArray("\x53\xb5\xea\xff", 4)};
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "installed" : "run from its build");
    auto owned = std::make_unique<FakeServer>();
    FakeServer* server = owned.get();
    int asked = 0;
    FreedesktopNotificationFacility facility(std::move(owned), QStringLiteral("io.example.Timer"),
                                             [&]() -> std::optional<NotificationImage> {
                                               ++asked;
                                               if (installed) return std::nullopt;
                                               return pixels;
                                             });
    awaitTask(facility.initialize({}, [](const NotificationResponse&) {}));
    awaitTask(facility.show(0, "Title", "Body", "", {}));
    awaitTask(facility.show(0, "Title", "Body", "", {}));
    ASSERT_EQ(server->notified.size(), 2u);
    for (const auto& notified : server->notified) {
      EXPECT_EQ(notified.appIcon, installed ? QStringLiteral("io.example.Timer") : QString());
      EXPECT_EQ(notified.hints.contains("image-data"), !installed);
      if (!installed) {
        EXPECT_EQ(notified.hints.value("image-data").value<NotificationImage>(), pixels);
      }
      EXPECT_EQ(notified.hints.value("desktop-entry").toString(), QStringLiteral("io.example.Timer"));
    }
    EXPECT_EQ(asked, 1);
  }
}

TEST_F(FreedesktopFacilityTest, SoundAndUrgencyHints) {
  struct Case {
    const char* name;
    NotificationDetails details;
    bool suppressSound;
    std::optional<int> urgency;
  };
  const Case cases[] = {
      {"defaults play the sound", {}, false, std::nullopt},
      {"sound on", {.presentSound = true}, false, std::nullopt},
      {"passive", {.presentSound = false, .interruptionLevel = InterruptionLevel::passive}, true, 0},
      {"active", {.interruptionLevel = InterruptionLevel::active}, false, 1},
      {"critical", {.interruptionLevel = InterruptionLevel::critical}, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->notified.clear();
    show(1, c.details);
    const auto& hints = server->notified.at(0).hints;
    EXPECT_EQ(hints.contains("suppress-sound"), c.suppressSound);
    // A missing hint would turn into 0 through toInt, the same as passive; the optional keeps "not
    // given" apart from 0.
    EXPECT_EQ(hints.contains("urgency") ? std::optional<int>(hints.value("urgency").toInt()) : std::nullopt, c.urgency);
    // Without a known category a notification still answers a click.
    if (!c.details.categoryIdentifier) {
      EXPECT_EQ(server->notified.at(0).actions, (QStringList{"default", "Open"}));
    }
  }
}

// Zero would tell the server to keep it up for good; out-of-range lengths must not wrap.
TEST_F(FreedesktopFacilityTest, HowLongItShowsBecomesTheExpireTimeout) {
  using std::chrono::milliseconds;
  // -1 leaves the time to the server. The low 32 bits of 1 << 40 are all zero, so a plain cast to
  // int would give 0, the value that means for good; it has to stop at the largest int instead.
  const std::pair<std::optional<milliseconds>, int> cases[] = {
      {std::nullopt, -1},
      {milliseconds(14'970), 14'970},
      {milliseconds(0), 1},
      {milliseconds(-5), 1},
      {milliseconds(std::int64_t{1} << 40), std::numeric_limits<int>::max()},
  };
  for (const auto& [displayFor, expireTimeout] : cases) {
    SCOPED_TRACE(displayFor ? displayFor->count() : -1);
    server->notified.clear();
    show(0, {.categoryIdentifier = "phase", .displayFor = displayFor});
    EXPECT_EQ(server->notified.at(0).expireTimeout, expireTimeout);
  }
}

TEST_F(FreedesktopFacilityTest, SameIdReplacesTheServersNotificationOtherIdsDoNot) {
  show(0);
  show(0);
  show(5);
  ASSERT_EQ(server->notified.size(), 3u);
  EXPECT_EQ(server->notified[0].replacesId, 0u);
  EXPECT_EQ(server->notified[1].replacesId, 7u);
  EXPECT_EQ(server->notified[2].replacesId, 0u);
}

// A post waits for the server's answer to the one before, whose id it must replace, even when
// the caller did not wait for that answer (a slow server).
TEST_F(FreedesktopFacilityTest, APostWaitsForTheAnswerToTheOneBefore) {
  Latch answer;
  server->answerAt = &answer;
  auto first = facility->show(0, "Title", "Body", "p", {.categoryIdentifier = "phase"});
  auto second = facility->show(0, "Title", "Body", "p", {.categoryIdentifier = "phase"});
  EXPECT_EQ(server->notified.size(), 1u) << "the second post waits";
  server->answerAt = nullptr;
  answer.open();
  awaitTask(std::move(second));
  ASSERT_EQ(server->notified.size(), 2u);
  EXPECT_EQ(server->notified[1].replacesId, 7u) << "it replaces the first";
  EXPECT_TRUE(first.isReady());
}

TEST_F(FreedesktopFacilityTest, ActionsAreReportedOnceAndTheNotificationClosed) {
  for (const QString key : {"default", "stop"}) {
    SCOPED_TRACE(key.toStdString());
    responses.clear();
    server->closed.clear();
    show(0, {.categoryIdentifier = "phase"}, "the payload");
    const uint id = server->nextId - 1;
    server->listener.actionInvoked(id, key);
    // The close that follows, ours or the server's own, is no second response.
    server->listener.notificationClosed(id, 3);
    // Reason 2 is a dismissal by the user, which this category reports; here it must stay silent
    // because the action has already answered.
    server->listener.notificationClosed(id, 2);
    server->listener.actionInvoked(id, key);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0], (NotificationResponse{.id = 0, .actionIdentifier = key.toStdString(), .payload = "the payload"}));
    EXPECT_EQ(server->closed, std::vector<uint>{id});
  }
}

// The server sends the click's activation token just before the action: it goes with that
// action's response alone.
TEST_F(FreedesktopFacilityTest, TheActivationTokenGoesWithTheActionItPrecedes) {
  show(0);
  const uint id = server->nextId - 1;
  server->listener.activationToken(99, "another application's");
  server->listener.activationToken(id, "the click's");
  server->listener.actionInvoked(id, "default");
  show(0);
  server->listener.actionInvoked(server->nextId - 1, "default");
  ASSERT_EQ(responses.size(), 2u);
  EXPECT_EQ(responses[0].activationToken, "the click's");
  EXPECT_EQ(responses[1].activationToken, "") << "a token is used once";
}

TEST_F(FreedesktopFacilityTest, OnlyTheUsersDismissalOfAnOptedInCategoryIsAResponse) {
  struct Case {
    const char* category;
    uint reason;
    bool reported;
  };
  const Case cases[] = {
      {"phase", 1, false}, {"phase", 2, true}, {"phase", 3, false}, {"phase", 4, false}, {"quiet", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.category) + " reason " + std::to_string(c.reason));
    responses.clear();
    show(0, {.categoryIdentifier = c.category});
    // Holds from the second case on too: the notification left up by the previous pass is replaced
    // under its own id, so that id is still the newest.
    const uint id = server->nextId - 1;
    server->listener.notificationClosed(id, c.reason);
    server->listener.notificationClosed(id, c.reason);
    ASSERT_EQ(responses.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(responses[0].actionIdentifier, NotificationResponse::dismissActionIdentifier);
    }
    // Gone from the screen, so the next one is a new notification rather than a replacement.
    server->notified.clear();
    show(0, {.categoryIdentifier = c.category});
    EXPECT_EQ(server->notified.at(0).replacesId, 0u);
  }
}

// The ids start at 7, so 99 belongs to no notification of ours. With a known id, both signals
// would have been responses.
TEST_F(FreedesktopFacilityTest, SignalsAboutOtherNotificationsAreIgnored) {
  show(0);
  server->listener.actionInvoked(99, "default");
  server->listener.notificationClosed(99, 2);
  EXPECT_TRUE(responses.empty());
  EXPECT_TRUE(server->closed.empty());
}

TEST_F(FreedesktopFacilityTest, FailedPostReachesTheCallerAndKeepsTheEarlierNotification) {
  show(0);
  server->failNotify = true;
  EXPECT_THROW(show(0), NotificationError);
  server->failNotify = false;
  show(0);
  // The failed post is in `notified` as well, so back() is the third one; it still names 7, the id
  // from before the failure.
  EXPECT_EQ(server->notified.back().replacesId, 7u);
}

const std::vector<NotificationAction> steeringActions{{.identifier = "skip", .title = "Skip break", .options = {}},
                                                      {.identifier = "extend", .title = "+5 min", .options = {}}};

// A notification's own buttons follow the category's, only where the server shows buttons; a
// notification without any is posted as ever, without asking the server.
TEST_F(FreedesktopFacilityTest, ANotificationsOwnActionsGoOnlyToAServerThatShowsThem) {
  struct Case {
    const char* name;
    QStringList capabilities;
    bool fails;
    std::vector<NotificationAction> actions;
    QStringList sent;
    int asked;
  };
  const QStringList asToday{"default", "Open", "stop", "Stop it"};
  const Case cases[] = {
      {"buttons shown", {"body", "actions"}, false, steeringActions,
       {"default", "Open", "stop", "Stop it", "skip", "Skip break", "extend", "+5 min"}, 1},
      {"a server without buttons", {"body", "body-markup"}, false, steeringActions, asToday, 1},
      {"a server that cannot say", {}, true, steeringActions, asToday, 1},
      {"no buttons of its own", {"actions"}, false, {}, asToday, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->notified.clear();
    server->capabilitiesAsked = 0;
    server->capabilityList = c.capabilities;
    server->failCapabilities = c.fails;
    show(0, {.categoryIdentifier = "phase", .actions = c.actions});
    ASSERT_EQ(server->notified.size(), 1u);
    EXPECT_EQ(server->notified[0].actions, c.sent);
    EXPECT_EQ(server->capabilitiesAsked, c.asked);
    // The rest of the notification is as without them.
    ServerNotification withoutActions = server->notified[0];
    withoutActions.actions = asToday;
    server->notified.clear();
    show(0, {.categoryIdentifier = "phase"});
    withoutActions.replacesId = server->notified.at(0).replacesId;
    EXPECT_EQ(server->notified.at(0), withoutActions);
  }
}

// An action reaches the poster only as the answer of the notification that carried it: a key that
// notification never offered (another notification's, or one no notification has) is no answer,
// and leaves the notification on screen.
TEST_F(FreedesktopFacilityTest, AnActionIsAnAnswerOnlyFromTheNotificationThatOfferedIt) {
  show(0, {.categoryIdentifier = "phase", .actions = steeringActions}, "steered");
  const uint steered = server->nextId - 1;
  show(5, {.categoryIdentifier = "quiet"}, "plain");
  const uint plain = server->nextId - 1;
  server->listener.actionInvoked(plain, "skip");
  server->listener.actionInvoked(steered, "unknown");
  server->listener.actionInvoked(99, "skip");
  EXPECT_TRUE(responses.empty());
  EXPECT_TRUE(server->closed.empty());
  server->listener.actionInvoked(steered, "extend");
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0], (NotificationResponse{.id = 0, .actionIdentifier = "extend", .payload = "steered"}));
  EXPECT_EQ(server->closed, std::vector<uint>{steered});
  server->listener.actionInvoked(plain, "default");
  ASSERT_EQ(responses.size(), 2u);
  EXPECT_EQ(responses[1].id, 5);
}

// Where the server shows no buttons, a notification's own keys are not offered, so a signal naming
// one answers nothing.
TEST_F(FreedesktopFacilityTest, KeysNotSentToAServerWithoutButtonsAnswerNothing) {
  server->capabilityList = {"body"};
  show(0, {.categoryIdentifier = "phase", .actions = steeringActions});
  server->listener.actionInvoked(server->nextId - 1, "skip");
  EXPECT_TRUE(responses.empty());
}

TEST(FreedesktopFacility, WithoutAServerInitialisingSucceedsAndPermissionsAreNotAsked) {
  auto owned = std::make_unique<FakeServer>();
  owned->connected = false;
  FreedesktopNotificationFacility facility(std::move(owned));
  EXPECT_EQ(awaitTask(facility.initialize({}, {})), std::optional<bool>(false));
  EXPECT_EQ(awaitTask(facility.requestPermissions({.alert = true})), std::nullopt);
}

}  // namespace
}  // namespace kestrow::platform
