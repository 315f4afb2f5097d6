#pragma once

#include <memory>

#include "core/services/audio_service.h"
#include "features/settings/domain/entities/preferences_in_force.h"
#include "features/settings/presentation/pages/preferences_page.h"
#include "platform/notifications/notification_hold.h"
#include "platform/state/subscription.h"

namespace kestrow {

// What the preferences page does with a bell in the running program: a chosen file is checked as
// the bell service would read it (what it is, its size, its length, that it decodes), and a try
// rings the bell as chosen once, at its volume, through that service.
PreferencesPage::BellActions bellActions(std::shared_ptr<AudioService> audio);

// Keeps the bell service ringing the bell the preferences choose: the one in force now, then each
// new choice, for as long as the returned subscription is kept.
[[nodiscard]] platform::Subscription followBellPreference(PreferencesInForce& preferences,
                                                          std::shared_ptr<AudioService> audio);

// Keeps the bell of phase changes silent while the desktop is quiet of itself (a presentation, a
// shared screen), and silences a bell that rings as the quiet begins; for as long as the returned
// handle is kept.
[[nodiscard]] std::shared_ptr<void> followDesktopQuiet(std::shared_ptr<platform::DesktopQuiet> quiet,
                                                      std::shared_ptr<AudioService> audio);

}  // namespace kestrow
