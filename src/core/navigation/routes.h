#pragma once

#include <QString>

namespace kestrow::routes {

// The names pages are pushed under. Exactly this name opens the settings page; every other name,
// and no name, the home page.
inline const QString settings = QStringLiteral("/settings");

}  // namespace kestrow::routes
