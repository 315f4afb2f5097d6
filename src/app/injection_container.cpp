#include "app/injection_container.h"

#include "features/settings/di/settings_injection.h"
#include "features/timer/di/timer_injection.h"

namespace kestrow {

QCoro::Task<> initDependencies(platform::ServiceLocator& registry) {
  co_await registerSettingsDependencies(registry);
  registerTimerDependencies(registry);
}

}  // namespace kestrow
