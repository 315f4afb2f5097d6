#pragma once

#include <QString>

#include <optional>

#include "features/settings/presentation/pages/preferences_page.h"
#include "platform/locator/service_locator.h"

namespace kestrow {

// Why the file at `path` cannot be the bell, naming it, or nothing when it can: it must be a file
// that exists and can be read (a folder, a named pipe, a socket or a device is not one), of at
// most 20 MB. Only what the file is, not what it holds: reading the sound itself is the player's.
std::optional<QString> checkBellFile(const QString& path);

// What the preferences page does with a bell in the running program: files are checked as above,
// and a try rings one of Kestrow's own bells once through the registry's audio player.
PreferencesPage::BellActions bellActions(platform::ServiceLocator& registry);

}  // namespace kestrow
