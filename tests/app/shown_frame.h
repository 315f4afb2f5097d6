#pragma once

#include <QWidget>

#include <memory>

#include "app/app.h"
#include "core/presence/desk_signals.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scope.h"
#include "support/frame_fixture.h"

namespace kestrow::testing {

// The whole frame over in-memory preferences, fake back-ends and virtual time, shown at the
// window's size. `stored` is the settings entry's text, or none; nothing is loaded yet. `desk`,
// when given, is handed down to the pages as what the desk tells Kestrow.
struct ShownFrame {
  FrameFixture frame;
  std::unique_ptr<QWidget> root;
  platform::Navigator* navigator = nullptr;

  explicit ShownFrame(const char* stored = nullptr, std::shared_ptr<DeskSignalsInForce> desk = nullptr) {
    if (stored != nullptr) {
      frame.preferences->entries.insert_or_assign("app_settings", platform::StoredValue::text(stored));
    }
    KestrowApp app(frame.timer, frame.settings, frame.history, frame.preferencesBloc);
    app.setDeskSignals(std::move(desk));
    root.reset(app.build());
    root->resize(980, 660);
    root->show();
    navigator = root->findChild<platform::Navigator*>("navigator");
  }
};

}  // namespace kestrow::testing
