#pragma once

#include <QString>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace kestrow::platform {

// What to ask when the user picks where a file goes.
struct SaveFileRequest {
  QString title;          // "Export history"
  QString suggestedPath;  // a folder and a name to start from
  QString filter;         // "CSV files (*.csv)"
};

// What to ask when the user picks one existing file to open.
struct OpenFileRequest {
  QString title;   // "Choose a bell"
  QString folder;  // where the dialog starts
  QString filter;  // "Sound files (*.wav *.flac)"
};

// The folder a file the user saves starts in: their documents folder (XDG_DOCUMENTS_DIR, by
// default ~/Documents), or their home folder where that folder does not exist. Never the folder
// Kestrow happened to be started in.
QString startFolder();

// The file the user chose to save to, or nullopt when they cancelled. Asks the desktop's file
// chooser portal when one is on the session bus (the desktop's own dialog, over the window), and
// otherwise Qt's dialog, dark as the rest of Kestrow; waits for the answer while the program goes
// on.
std::optional<QString> chooseFileToSave(QWidget* parent, const SaveFileRequest& request);

// Qt's dialog for `request`, as chooseFileToSave shows it where no portal answers: in the
// request's folder (startFolder() when that does not exist) and in Kestrow's dark colours.
QFileDialog* makeSaveFileDialog(QWidget* parent, const SaveFileRequest& request);

// The one existing file the user chose to open, or nullopt when they cancelled; through the portal
// when one answers, else in Qt's dialog, as chooseFileToSave asks.
std::optional<QString> chooseFileToOpen(QWidget* parent, const OpenFileRequest& request);

// Qt's dialog for `request`, as chooseFileToOpen shows it where no portal answers: existing files
// only, in the request's folder (startFolder() when that does not exist), in Kestrow's colours.
QFileDialog* makeOpenFileDialog(QWidget* parent, const OpenFileRequest& request);

// Who answers chooseFileToOpen: a test puts its own answer in place of the dialog, and an empty
// function puts the dialog back.
using OpenFileChooser =
    std::function<std::optional<QString>(QWidget* parent, const OpenFileRequest& request)>;
void setOpenFileChooser(OpenFileChooser chooser);

// Who answers chooseFileToSave: a test puts its own answer in place of the dialog, and an empty
// function puts the dialog back.
using SaveFileChooser =
    std::function<std::optional<QString>(QWidget* parent, const SaveFileRequest& request)>;
void setSaveFileChooser(SaveFileChooser chooser);

}  // namespace kestrow::platform
