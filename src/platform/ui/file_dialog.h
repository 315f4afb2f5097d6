#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kestrow::platform {

// What to ask when the user picks where a file goes.
struct SaveFileRequest {
  QString title;          // "Export history"
  QString suggestedPath;  // a folder and a name to start from
  QString filter;         // "CSV files (*.csv)"
};

// The file the user chose to save to, or nullopt when they cancelled. Asks through the desktop's
// own file dialog (the portal's or the platform theme's, as the desktop provides) and waits for
// the answer while the program goes on.
std::optional<QString> chooseFileToSave(QWidget* parent, const SaveFileRequest& request);

// Who answers chooseFileToSave: a test puts its own answer in place of the dialog, and an empty
// function puts the dialog back.
using SaveFileChooser =
    std::function<std::optional<QString>(QWidget* parent, const SaveFileRequest& request)>;
void setSaveFileChooser(SaveFileChooser chooser);

}  // namespace kestrow::platform
