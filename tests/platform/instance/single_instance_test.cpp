#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/instance/single_instance.h"
#include "support/await_task.h"
#include "support/private_bus.h"
#include "support/resident_memory.h"

// The one-program-per-session guard against a private bus of its own, with every process of the
// story played by a separate connection of this test.
namespace kestrow::platform {
namespace {

using testing::awaitTask;
using testing::PrivateBus;
using Role = SingleInstance::Role;
using namespace std::chrono_literals;

// The activation object's path is this id with a slash in front and slashes for dots, as the last
// test spells out.
const QString appId = QStringLiteral("org.kestrow.SingleInstanceTest");

// Holds a name and takes every call to it without ever answering.
class SilentObject : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  // True marks the call as handled, so Qt sends no error of its own and the caller waits until its
  // timeout.
  bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

TEST(SingleInstance, theFirstHoldsTheNameAndALaterOneAsksItToShowItselfAndLeaves) {
  PrivateBus bus;
  SingleInstance first(bus.connect(), appId);
  int activations = 0;
  // Set before claim(), because a later launch may ask as soon as the name is held.
  first.setActivationHandler([&activations] { ++activations; });
  ASSERT_EQ(awaitTask(first.claim()), Role::primary);
  EXPECT_EQ(activations, 0);

  // Each `later` is destroyed at the end of its pass. The second pass shows that its leaving did
  // not take the name from the first.
  for (int launch = 1; launch <= 2; ++launch) {
    SingleInstance later(bus.connect(), appId);
    later.setActivationHandler([] { ADD_FAILURE() << "a later launch must never be activated"; });
    EXPECT_EQ(awaitTask(later.claim()), Role::secondary);
    EXPECT_EQ(activations, launch);
  }
  EXPECT_EQ(first.role(), Role::primary);
}

TEST(SingleInstance, theLaunchsActivationTokenReachesTheRunningWindow) {
  PrivateBus bus;
  SingleInstance first(bus.connect(), appId);
  QByteArray tokenSeen;
  // The handler looks in the environment, so the running instance has to put the received token
  // there before calling it.
  first.setActivationHandler([&tokenSeen] { tokenSeen = qgetenv("XDG_ACTIVATION_TOKEN"); });
  ASSERT_EQ(awaitTask(first.claim()), Role::primary);

  qputenv("XDG_ACTIVATION_TOKEN", "token-of-the-later-launch");
  // The variable is set only while `later` is constructed, so the constructor must pick the token
  // up; claim() would come too late.
  SingleInstance later(bus.connect(), appId);
  qunsetenv("XDG_ACTIVATION_TOKEN");
  // From here only the request carries the token: this process's environment no longer does.
  auto claim = later.claim();
  EXPECT_EQ(awaitTask(std::move(claim)), Role::secondary);
  EXPECT_EQ(tokenSeen, "token-of-the-later-launch");
  // The environment belongs to the whole process, and a token left behind would reach the tests
  // that follow.
  qunsetenv("XDG_ACTIVATION_TOKEN");
}

// Activations whose tokens are no compositor's (200 distinct ones of 1 MB grew the program by
// 188 MB when each was set in the environment) show the window all the same and keep nothing; one
// of a sane size takes the place of the last, in the one place the environment holds.
TEST(SingleInstance, anActivationKeepsOneTokenOfASaneSize) {
  PrivateBus bus;
  SingleInstance first(bus.connect(), appId);
  int activations = 0;
  first.setActivationHandler([&activations] { ++activations; });
  ASSERT_EQ(awaitTask(first.claim()), Role::primary);
  auto launcher = bus.connect();
  // Sends `count` activations, the token of each made by `tokenOf`, a few at a time, and waits
  // for every answer.
  const auto activate = [&](int count, const std::function<QVariant(int)>& tokenOf) {
    for (int next = 0; next < count;) {
      std::vector<QDBusPendingCall> calls;
      for (; next < count && calls.size() < 20; ++next) {
        auto message = QDBusMessage::createMethodCall(appId, first.objectPath(), QStringLiteral("org.freedesktop.Application"),
                                                      QStringLiteral("Activate"));
        message << QVariantMap{{QStringLiteral("activation-token"), tokenOf(next)}};
        calls.push_back(launcher.asyncCall(message));
      }
      const auto answered = [&] {
        return std::all_of(calls.begin(), calls.end(), [](const auto& call) { return call.isFinished(); });
      };
      for (int turn = 0; turn < 100'000 && !answered(); ++turn) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      }
      for (const auto& call : calls) ASSERT_FALSE(call.isError()) << call.error().message().toStdString();
    }
  };
  const auto token = [](int n, int size) {
    QString text = QStringLiteral("%1-").arg(n);
    text.append(QString(size - text.size(), u'x'));
    return text;
  };

  qunsetenv("XDG_ACTIVATION_TOKEN");
  activate(1, [&](int) { return token(0, 4096); });
  const char* kept = std::getenv("XDG_ACTIVATION_TOKEN");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(QString::fromUtf8(kept), token(0, 4096));

  const auto before = testing::residentKiBInUse();
  activate(200, [&](int n) { return token(n + 1, 1 << 20); });
  activate(1, [&](int) { return token(201, 4097); });
  activate(1, [](int) { return QVariant(4096); });  // not a string at all
  const auto after = testing::residentKiB();
  std::printf("resident memory: %lld KiB before 200 distinct 1 MB tokens, %lld KiB after (%lld KiB in use)\n",
              static_cast<long long>(before), static_cast<long long>(after),
              static_cast<long long>(testing::residentKiBInUse()));
  EXPECT_EQ(activations, 1 + 202) << "every activation shows the window";
  EXPECT_EQ(QString::fromUtf8(std::getenv("XDG_ACTIVATION_TOKEN")), token(0, 4096)) << "none was kept";

  activate(1, [&](int) { return token(1, 16); });
  EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), kept) << "the same one place, never a new copy";
  EXPECT_EQ(QString::fromUtf8(kept), token(1, 16));
  qunsetenv("XDG_ACTIVATION_TOKEN");
}

TEST(SingleInstance, theNameIsFreeAgainOnceTheHolderIsGone) {
  PrivateBus bus;
  auto watcher = bus.connect();
  {
    SingleInstance first(bus.connect(), appId);
    ASSERT_EQ(awaitTask(first.claim()), Role::primary);
    EXPECT_TRUE(watcher.interface()->isServiceRegistered(appId));
  }
  // Checked without waiting, so the destructor has to have given up the name by the end of the
  // block.
  EXPECT_FALSE(watcher.interface()->isServiceRegistered(appId));
  SingleInstance next(bus.connect(), appId);
  EXPECT_EQ(awaitTask(next.claim()), Role::primary);
}

TEST(SingleInstance, twoLaunchesAtOnceMakeExactlyOneHolder) {
  PrivateBus bus;
  SingleInstance a(bus.connect(), appId);
  SingleInstance b(bus.connect(), appId);
  int activations = 0;
  a.setActivationHandler([&activations] { ++activations; });
  b.setActivationHandler([&activations] { ++activations; });
  auto claimA = a.claim();
  auto claimB = b.claim();
  // Either may win, so the checks accept both outcomes. The handlers share one counter: 1 means
  // that one request was made, by the loser to the winner.
  const Role roleA = awaitTask(std::move(claimA));
  const Role roleB = awaitTask(std::move(claimB));
  EXPECT_NE(roleA, roleB);
  EXPECT_TRUE(roleA == Role::primary || roleB == Role::primary);
  EXPECT_TRUE(roleA == Role::secondary || roleB == Role::secondary);
  EXPECT_EQ(activations, 1);
}

TEST(SingleInstance, withoutASessionBusTheProgramRunsOnItsOwn) {
  SingleInstance instance(QDBusConnection(QStringLiteral("no-bus-at-all")), appId);
  EXPECT_EQ(awaitTask(instance.claim()), Role::standalone);
}

TEST(SingleInstance, aHolderThatCannotBeAskedIsAnErrorNotASilentExit) {
  PrivateBus bus;
  auto holder = bus.connect();

  // The name held by something that offers no activation at all.
  ASSERT_TRUE(holder.registerService(appId));
  // The name is taken but no object answers at the path, so the request fails with an error
  // instead of a timeout.
  SingleInstance refused(bus.connect(), appId);
  EXPECT_THROW(awaitTask(refused.claim()), OtherInstanceError);

  // Held by something that takes the request and never answers.
  SilentObject silent;
  ASSERT_TRUE(holder.registerVirtualObject(QStringLiteral("/org/kestrow/SingleInstanceTest"), &silent));
  SingleInstance unanswered(bus.connect(), appId);
  try {
    // The short limit keeps the wait for the silent holder brief. The text checked below belongs
    // to the unanswered case.
    awaitTask(unanswered.claim(200ms));
    ADD_FAILURE() << "a holder that never answers was taken as activated";
  } catch (const OtherInstanceError& error) {
    EXPECT_STREQ(error.what(), "Kestrow is already running but does not answer");
  }
}

}  // namespace
}  // namespace kestrow::platform
