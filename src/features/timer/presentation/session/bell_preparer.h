#pragma once

#include <QObject>

#include <chrono>
#include <memory>

#include "core/services/audio_service.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "platform/state/subscription.h"
#include "platform/time/timers.h"

namespace kestrow {

// Gets the bell ready whenever a session with sound starts running (started, resumed, or taken up
// from the last run), so that the sound libraries, the decoded bell and the connection to the sound
// server cost nothing while no session runs. A session's first phase lasts at least a minute,
// which leaves the preparation ample time before the first bell. A session taken up at start-up is
// prepared for a second after the window is up, so that the first screen does not wait for it.
class BellPreparer final : public QObject {
 public:
  BellPreparer(const std::shared_ptr<TimerBloc>& timer, std::shared_ptr<AudioService> audio,
               platform::Timers& timers, QObject* parent = nullptr);

  static constexpr auto takenUpDelay = std::chrono::seconds(1);

 private:
  std::shared_ptr<AudioService> _audio;
  std::unique_ptr<platform::Timer> _takenUp;
  platform::Subscription _subscription;
};

}  // namespace kestrow
