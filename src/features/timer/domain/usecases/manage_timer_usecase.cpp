#include "features/timer/domain/usecases/manage_timer_usecase.h"

#include <chrono>

#include "core/utils/int64_math.h"

namespace kestrow {

platform::DateTime ManageTimerUseCase::buildTargetEndTime(std::int64_t seconds,
                                                          const platform::DateTime& startTime) const {
  const auto end = startTime.add(std::chrono::microseconds(int64::secondsToMicroseconds(seconds)));
  return platform::DateTime{end.microsecondsSinceEpoch, false};
}

std::int64_t ManageTimerUseCase::calculateRemainingSeconds(const platform::DateTime& now,
                                                           const platform::DateTime& endTime) const {
  // Any two instants are at most 2 x 8.64e18 microseconds apart, which a 64-bit difference cannot
  // always hold; take the difference exactly in 128 bits. The quotient always fits.
  __extension__ using Int128 = __int128;
  const Int128 difference =
      static_cast<Int128>(endTime.microsecondsSinceEpoch) - static_cast<Int128>(now.microsecondsSinceEpoch);
  const auto seconds = static_cast<std::int64_t>(difference / 1'000'000);
  return seconds < 0 ? 0 : seconds;
}

}  // namespace kestrow
