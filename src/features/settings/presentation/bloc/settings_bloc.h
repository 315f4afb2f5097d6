#pragma once

#include <memory>

#include "features/settings/domain/usecases/get_settings_usecase.h"
#include "features/settings/domain/usecases/update_settings_usecase.h"
#include "features/settings/presentation/bloc/settings_event.h"
#include "features/settings/presentation/bloc/settings_state.h"
#include "platform/state/bloc.h"

namespace kestrow {

// The one place screens read the settings from and change them through.
class SettingsBloc final : public platform::Bloc<SettingsEvent, SettingsState> {
 public:
  SettingsBloc(std::shared_ptr<GetSettingsUseCase> getSettings,
               std::shared_ptr<UpdateSettingsUseCase> updateSettings);

 private:
  QCoro::Task<> _onSettingsRequested(const SettingsRequested& event, platform::Emitter<SettingsState>& emit);
  QCoro::Task<> _onSettingsUpdated(const SettingsUpdated& event, platform::Emitter<SettingsState>& emit);

  std::shared_ptr<GetSettingsUseCase> _getSettings;
  std::shared_ptr<UpdateSettingsUseCase> _updateSettings;
};

}  // namespace kestrow
