#include "features/settings/presentation/bloc/preferences_bloc.h"

#include <exception>

#include "core/error/failures.h"

namespace kestrow {
namespace {

// Why a save failed: a storage failure's own message, or any other error's text form after a word
// that it was not expected.
std::string saveProblem(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const CacheFailure& failure) {
    return failure.message();
  } catch (const std::exception& other) {
    return std::string("Unexpected preferences error: ") + other.what();
  } catch (...) {
    return "Unexpected preferences error: an error that is not a std::exception";
  }
}

}  // namespace

PreferencesBloc::PreferencesBloc(std::shared_ptr<GetPreferencesUseCase> getPreferences,
                                 std::shared_ptr<UpdatePreferencesUseCase> updatePreferences)
    : Bloc(PreferencesLoading{}),
      _getPreferences(std::move(getPreferences)),
      _updatePreferences(std::move(updatePreferences)) {
  on(&PreferencesBloc::_onPreferencesRequested);
  on(&PreferencesBloc::_onPreferencesUpdated);
}

platform::Subscription PreferencesBloc::watchPreferences(std::function<void()> changed) {
  // Only a change of the preferences themselves: a load that finds what is in force already, or a
  // save's problems going away, tells nothing to those who follow them.
  // What was seen last lives beside the listener, not in it: the stream calls a copy of the
  // listener each time, so a value kept in the lambda would never move on, and a change back to
  // what was in force at first would go untold.
  return subscribe([this, changed = std::move(changed),
                    seen = std::make_shared<Preferences>(_inForce)](const PreferencesState&) {
    if (_inForce == *seen) return;
    *seen = _inForce;
    changed();
  });
}

QCoro::Task<> PreferencesBloc::_onPreferencesRequested(const PreferencesRequested&,
                                                       platform::Emitter<PreferencesState>& emit) {
  auto reading = co_await _getPreferences->call();
  _inForce = reading.preferences;
  emit(PreferencesLoaded{std::move(reading.preferences), std::move(reading.problems)});
}

QCoro::Task<> PreferencesBloc::_onPreferencesUpdated(const PreferencesUpdated& event,
                                                     platform::Emitter<PreferencesState>& emit) {
  std::exception_ptr error;
  try {
    auto saved = co_await _updatePreferences->call(event.preferences);
    _inForce = saved;
    emit(PreferencesLoaded{std::move(saved), {}});
    _saveListeners.notify(std::nullopt);
    co_return;
  } catch (...) {
    error = std::current_exception();
  }
  _saveListeners.notify(saveProblem(error));
}

std::shared_ptr<void> PreferencesBloc::watchSaves(
    std::function<void(const std::optional<std::string>&)> listener) {
  return _saveListeners.add(std::move(listener));
}

}  // namespace kestrow
