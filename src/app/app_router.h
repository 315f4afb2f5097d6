#pragma once

#include "platform/ui/navigator.h"

namespace kestrow {

class AppRouter final {
 public:
  // `routes::settings`, exactly, opens the settings page, `routes::preferences` the preferences
  // page and `routes::history` the history page; every other name, and no name, the home page.
  static platform::Route onGenerateRoute(const platform::RouteSettings& settings);
};

}  // namespace kestrow
