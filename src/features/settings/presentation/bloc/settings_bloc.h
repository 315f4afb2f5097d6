#pragma once

#include <functional>
#include <memory>

#include "features/settings/domain/usecases/get_settings_usecase.h"
#include "features/settings/domain/usecases/update_settings_usecase.h"
#include "features/settings/domain/entities/settings_in_force.h"
#include "features/settings/presentation/bloc/settings_event.h"
#include "features/settings/presentation/bloc/settings_state.h"
#include "platform/state/bloc.h"
#include "platform/support/listeners.h"

namespace kestrow {

// The one place screens read the settings from and change them through.
class SettingsBloc final : public platform::Bloc<SettingsEvent, SettingsState>, public SettingsInForce {
 public:
  SettingsBloc(std::shared_ptr<GetSettingsUseCase> getSettings,
               std::shared_ptr<UpdateSettingsUseCase> updateSettings);

  // The settings of the last loaded state: what sessions use and the settings page starts from.
  // A failed save leaves them in force, as it leaves the stored entry as it was. None before the
  // first load, or when it failed.
  const std::shared_ptr<const AppSettings>& settingsInForce() const override { return _inForce; }
  platform::Subscription watchSettings(std::function<void()> changed) override {
    return subscribe([changed = std::move(changed)](const SettingsState&) { changed(); });
  }

  // Calls `listener` with the outcome of every save (true when it was stored), until the returned
  // handle is dropped. A save that fails like the one before it leaves the state as it was, so
  // the state alone does not tell of it.
  [[nodiscard]] std::shared_ptr<void> watchSaves(std::function<void(bool saved)> listener);

 private:
  QCoro::Task<> _onSettingsRequested(const SettingsRequested& event, platform::Emitter<SettingsState>& emit);
  QCoro::Task<> _onSettingsUpdated(const SettingsUpdated& event, platform::Emitter<SettingsState>& emit);

  std::shared_ptr<GetSettingsUseCase> _getSettings;
  std::shared_ptr<UpdateSettingsUseCase> _updateSettings;
  std::shared_ptr<const AppSettings> _inForce;
  platform::Listeners<bool> _saveListeners;
};

}  // namespace kestrow
