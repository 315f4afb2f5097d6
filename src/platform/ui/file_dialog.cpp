/*
 * Asks for a save path through a replaceable function held in one process-wide slot, falling back
 * to Qt's dialog while that slot is empty.
 */
#include "platform/ui/file_dialog.h"

#include <QFileDialog>

namespace kestrow::platform {
namespace {

SaveFileChooser& chooser() {
  static SaveFileChooser current;
  return current;
}

}  // namespace

std::optional<QString> chooseFileToSave(QWidget* parent, const SaveFileRequest& request) {
  if (chooser()) return chooser()(parent, request);
  const QString chosen =
      QFileDialog::getSaveFileName(parent, request.title, request.suggestedPath, request.filter);
  // Qt returns an empty string on cancel.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

void setSaveFileChooser(SaveFileChooser chooser_) { chooser() = std::move(chooser_); }

}  // namespace kestrow::platform
