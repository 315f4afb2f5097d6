#pragma once

#include <QString>

namespace kestrow::routes {

// The names pages are pushed under. Exactly these names open the settings, the preferences and the
// history pages; every other name, and no name, the home page.
inline const QString settings = QStringLiteral("/settings");
inline const QString preferences = QStringLiteral("/preferences");
inline const QString history = QStringLiteral("/history");

}  // namespace kestrow::routes
