#pragma once

#include <memory>

#include "features/history/domain/usecases/phase_recorder.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "features/timer/presentation/session/session_keeper.h"
#include "platform/state/subscription.h"

namespace kestrow {

// The history's recorder following what the timer tells, tied to the session's keeper so that
// every phase that ended is kept before the session file is written past it.
class PhaseRecording final {
 public:
  PhaseRecording(TimerBloc& timer, SessionKeeper& keeper, std::shared_ptr<PhaseRecorder> recorder);

  PhaseRecorder& recorder() { return *_recorder; }

 private:
  std::shared_ptr<PhaseRecorder> _recorder;
  platform::Subscription _records;
};

}  // namespace kestrow
