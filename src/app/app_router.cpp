#include "app/app_router.h"

#include "core/navigation/routes.h"
#include "features/history/presentation/bloc/history_bloc.h"
#include "features/history/presentation/pages/history_page.h"
#include "features/settings/presentation/pages/preferences_page.h"
#include "features/settings/presentation/pages/settings_page.h"
#include "features/timer/presentation/pages/focus_home_page.h"
#include "platform/ui/scope.h"

namespace kestrow {

namespace {

// The settings page clears the history through the history's own state machine, the one of the
// frame it is shown in.
SettingsPage::HistoryClearing historyClearingFor(const QWidget* page) {
  return {
      .watch =
          [page](std::function<void(std::optional<std::string>)> heard) {
            return platform::findInScope<HistoryBloc>(page)->watchClears(
                [heard = std::move(heard)](const std::optional<HistoryProblem>& problem) {
                  heard(problem ? std::optional<std::string>(problem->message) : std::nullopt);
                });
          },
      .clear = [page] { platform::findInScope<HistoryBloc>(page)->add(HistoryCleared{}); },
  };
}

}  // namespace

platform::Route AppRouter::onGenerateRoute(const platform::RouteSettings& settings) {
  if (settings.name == routes::settings) {
    return {settings, [] {
              auto* page = new SettingsPage;
              // The page owns the action, so the action never outlives the page it looks up from.
              page->setHistoryClearing(historyClearingFor(page));
              return static_cast<QWidget*>(page);
            }};
  }
  if (settings.name == routes::preferences) {
    return {settings, [] { return static_cast<QWidget*>(new PreferencesPage); }};
  }
  if (settings.name == routes::history) {
    return {settings, [] { return static_cast<QWidget*>(new HistoryPage); }};
  }
  return {settings, [] { return static_cast<QWidget*>(new FocusHomePage); }};
}

}  // namespace kestrow
