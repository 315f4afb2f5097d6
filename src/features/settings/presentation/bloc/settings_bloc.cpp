/*
 * Runs the loading and saving of settings and reports the outcome as states. Both handlers await a
 * use case, then either record the result as the settings in force and emit it, or emit an error
 * state and leave the settings in force alone. Saves additionally tell the save listeners how they
 * ended.
 */
#include "features/settings/presentation/bloc/settings_bloc.h"

#include <exception>
#include <string>

#include "core/error/failures.h"

namespace kestrow {
namespace {

// What a failed load or save shows: a storage failure's own message, or any other error's text
// form after a word that it was not expected.
SettingsError errorState(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const CacheFailure& failure) {
    return SettingsError{failure.message()};
  } catch (const std::exception& other) {
    return SettingsError{std::string("Unexpected settings error: ") + other.what()};
  } catch (...) {
    return SettingsError{"Unexpected settings error: an error that is not a std::exception"};
  }
}

}  // namespace

SettingsBloc::SettingsBloc(std::shared_ptr<GetSettingsUseCase> getSettings,
                           std::shared_ptr<UpdateSettingsUseCase> updateSettings)
    : Bloc(SettingsLoading{}), _getSettings(std::move(getSettings)), _updateSettings(std::move(updateSettings)) {
  on(&SettingsBloc::_onSettingsRequested);
  on(&SettingsBloc::_onSettingsUpdated);
}

QCoro::Task<> SettingsBloc::_onSettingsRequested(const SettingsRequested&,
                                                 platform::Emitter<SettingsState>& emit) {
  // Emitted before the wait, while settingsInForce() still returns the result of any earlier load
  // or save.
  emit(SettingsLoading{});
  std::exception_ptr error;
  try {
    auto settings = co_await _getSettings->call();
    // Set before the state is emitted, so whoever reacts to SettingsLoaded already finds these
    // settings in settingsInForce().
    _inForce = settings;
    emit(SettingsLoaded{std::move(settings)});
    co_return;
  } catch (...) {
    error = std::current_exception();
  }
  emit(errorState(error));
}

QCoro::Task<> SettingsBloc::_onSettingsUpdated(const SettingsUpdated& event,
                                               platform::Emitter<SettingsState>& emit) {
  // No loading state is emitted for a save; the previous state stands until the outcome is known.
  std::exception_ptr error;
  try {
    auto settings = co_await _updateSettings->call(event.settings);
    _inForce = settings;
    emit(SettingsLoaded{std::move(settings)});
    _saveListeners.notify(true);
    co_return;
  } catch (...) {
    error = std::current_exception();
  }
  // The state goes out before the notification, as on success, so a listener is called after the
  // outcome has been emitted.
  emit(errorState(error));
  _saveListeners.notify(false);
}

std::shared_ptr<void> SettingsBloc::watchSaves(std::function<void(bool saved)> listener) {
  return _saveListeners.add(std::move(listener));
}

}  // namespace kestrow
