/*
 * Turns a route name into a route whose lambda makes the page, so choosing a route builds no
 * widget yet; the casts give the three lambdas the same return type, QWidget*.
 */
#include "app/app_router.h"

#include "core/navigation/routes.h"
#include "features/history/presentation/pages/history_page.h"
#include "features/settings/presentation/pages/settings_page.h"
#include "features/timer/presentation/pages/focus_home_page.h"

namespace kestrow {

platform::Route AppRouter::onGenerateRoute(const platform::RouteSettings& settings) {
  if (settings.name == routes::settings) {
    return {settings, [] { return static_cast<QWidget*>(new SettingsPage); }};
  }
  if (settings.name == routes::history) {
    return {settings, [] { return static_cast<QWidget*>(new HistoryPage); }};
  }
  return {settings, [] { return static_cast<QWidget*>(new FocusHomePage); }};
}

}  // namespace kestrow
