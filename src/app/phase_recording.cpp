/*
 * Feeds one recorder from the timer's records and from the keeper's call before storing.
 */
#include "app/phase_recording.h"

#include <utility>

namespace kestrow {

PhaseRecording::PhaseRecording(TimerBloc& timer, SessionKeeper& keeper,
                               std::shared_ptr<PhaseRecorder> recorder)
    : _recorder(std::move(recorder)) {
  _records = timer.subscribeRecords(
      [recorder = std::weak_ptr<PhaseRecorder>(_recorder)](const SessionRecord& record) {
        if (const auto alive = recorder.lock()) alive->take(record);
      });
  // Held weakly: should the keeper call after the recorder is gone, lock() gives null and nothing
  // happens.
  keeper.setBeforeStoring([recorder = std::weak_ptr<PhaseRecorder>(_recorder)] {
    if (const auto alive = recorder.lock()) alive->beforeStoring();
  });
}

}  // namespace kestrow
