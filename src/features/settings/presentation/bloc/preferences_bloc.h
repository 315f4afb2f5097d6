#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/settings/domain/entities/preferences_in_force.h"
#include "features/settings/domain/usecases/get_preferences_usecase.h"
#include "features/settings/domain/usecases/update_preferences_usecase.h"
#include "features/settings/presentation/bloc/preferences_event.h"
#include "features/settings/presentation/bloc/preferences_state.h"
#include "platform/state/bloc.h"
#include "platform/support/listeners.h"

namespace kestrow {

// The one place Kestrow's preferences are read from and changed through, and the preferences in
// force as the other features read them.
//
// A read always ends in PreferencesLoaded (a bad stored value is at its default, and said among
// the problems). A save that succeeds publishes the saved preferences with no problems left; one
// that fails publishes nothing: the preferences in force stay as the store still holds them, and
// the save's listeners hear why.
class PreferencesBloc final : public platform::Bloc<PreferencesEvent, PreferencesState>,
                              public PreferencesInForce {
 public:
  PreferencesBloc(std::shared_ptr<GetPreferencesUseCase> getPreferences,
                  std::shared_ptr<UpdatePreferencesUseCase> updatePreferences);

  // The preferences of the last loaded state; the defaults before the first.
  const Preferences& preferencesInForce() const override { return _inForce; }
  platform::Subscription watchPreferences(std::function<void()> changed) override;

  // Calls `listener` with the outcome of every save (nothing when it was stored, else why not),
  // until the returned handle is dropped.
  [[nodiscard]] std::shared_ptr<void> watchSaves(
      std::function<void(const std::optional<std::string>&)> listener);

 private:
  QCoro::Task<> _onPreferencesRequested(const PreferencesRequested& event,
                                        platform::Emitter<PreferencesState>& emit);
  QCoro::Task<> _onPreferencesUpdated(const PreferencesUpdated& event,
                                      platform::Emitter<PreferencesState>& emit);

  std::shared_ptr<GetPreferencesUseCase> _getPreferences;
  std::shared_ptr<UpdatePreferencesUseCase> _updatePreferences;
  Preferences _inForce;
  platform::Listeners<const std::optional<std::string>&> _saveListeners;
};

}  // namespace kestrow
