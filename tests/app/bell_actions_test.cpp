/*
 * Checks that followDesktopQuiet stops a ringing bell when the desktop's quiet begins, and that
 * transition sounds stay unheard until the quiet ends.
 */
#include "app/bell_actions.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/await_task.h"
#include "support/fake_audio_player.h"
#include "support/fake_notification_hold.h"
#include "support/fake_time.h"

namespace kestrow {
namespace {

using testing::awaitTask;

TEST(FollowDesktopQuiet, SilencesTheBellAsTheQuietBeginsAndRingsNoPhaseChangeUntilItEnds) {
  auto time = std::make_shared<testing::FakeTime>();
  auto player = std::make_shared<testing::FakeAudioPlayer>();
  auto audio = std::make_shared<AudioService>(player, time);
  auto quiet = std::make_shared<testing::FakeDesktopQuiet>();
  const auto following = followDesktopQuiet(quiet, audio);

  awaitTask(audio->playTransitionSound(true));
  ASSERT_TRUE(audio->isRinging());
  quiet->setQuiet(true);
  // Lets the work set off by the change finish before the bell is looked at.
  testing::FakeTime::settle();
  EXPECT_FALSE(audio->isRinging());
  EXPECT_EQ(player->calls.back(), "stop");

  // Counted after the stop, so that an equal count later shows that the player received no call at
  // all during the quiet.
  const auto heard = player->calls.size();
  awaitTask(audio->playTransitionSound(true));
  EXPECT_EQ(player->calls.size(), heard);

  quiet->setQuiet(false);
  awaitTask(audio->playTransitionSound(true));
  EXPECT_TRUE(audio->isRinging());
}

}  // namespace
}  // namespace kestrow
