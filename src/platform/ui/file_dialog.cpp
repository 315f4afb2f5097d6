/*
 * Asks the user for a path to open or save, trying up to three sources in order. A chooser
 * installed through a setter answers alone; otherwise the desktop portal is asked, and only when
 * it is unavailable does a Qt dialog, themed by darken(), run instead. The installed choosers are
 * process-wide state, one for opening and one for saving. An empty optional means that nothing was
 * picked.
 */
#include "platform/ui/file_dialog.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>

#include "platform/ui/file_chooser_portal.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {
namespace {

// Starts empty, which chooseFileToSave() reads as no replacement installed; it is created on first
// use.
SaveFileChooser& chooser() {
  static SaveFileChooser current;
  return current;
}

OpenFileChooser& openChooser() {
  static OpenFileChooser current;
  return current;
}

// A dialog is a window of its own, which takes neither the window's palette nor its font: it is
// given them, with a style that paints with the palette it is given.
void darken(QFileDialog* dialog) {
  const Theme& theme = Theme::current();
  // The factory returns null when it has no such style; the dialog then keeps the style it had.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) {
    // setStyle() does not take ownership, so the dialog is made the style's parent to have it
    // freed along with it.
    style->setParent(dialog);
    dialog->setStyle(style);
  }
  dialog->setPalette(theme.palette());
  dialog->setFont(theme.text.bodyMedium.font());
}

}  // namespace

QString startFolder() {
  // Qt names the documents folder whether or not it exists; a dialog told to start in one that
  // does not would start in the working folder instead.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

QFileDialog* makeSaveFileDialog(QWidget* parent, const SaveFileRequest& request) {
  auto* dialog = new QFileDialog(parent, request.title);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  if (!request.filter.isEmpty()) dialog->setNameFilter(request.filter);
  // The suggestion is split in two: "/data/out.csv" starts the dialog in "/data" with "out.csv"
  // filled in. If "/data" is not a folder, only the name is kept and startFolder() supplies the
  // place.
  const QFileInfo suggested(request.suggestedPath);
  dialog->setDirectory(QFileInfo(suggested.absolutePath()).isDir() ? suggested.absolutePath() : startFolder());
  dialog->selectFile(suggested.fileName());
  darken(dialog);
  return dialog;
}

QFileDialog* makeOpenFileDialog(QWidget* parent, const OpenFileRequest& request) {
  auto* dialog = new QFileDialog(parent, request.title);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  if (!request.filter.isEmpty()) dialog->setNameFilter(request.filter);
  // An empty or missing folder, or a path to a file, fails isDir() and falls back to
  // startFolder().
  dialog->setDirectory(QFileInfo(request.folder).isDir() ? request.folder : startFolder());
  darken(dialog);
  return dialog;
}

std::optional<QString> chooseFileToOpen(QWidget* parent, const OpenFileRequest& request) {
  if (openChooser()) return openChooser()(parent, request);
  const PortalAnswer answer =
      openFileThroughPortal(QDBusConnection::sessionBus(), portalParentWindow(parent), request);
  if (answer.kind == PortalAnswer::Kind::chosen) return answer.path;
  // A cancelled portal dialog ends the request here; falling through would put a second dialog
  // before a user who had just declined.
  if (answer.kind == PortalAnswer::Kind::cancelled) return std::nullopt;
  std::unique_ptr<QFileDialog> dialog(makeOpenFileDialog(parent, request));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return dialog->selectedFiles().front();
}

void setOpenFileChooser(OpenFileChooser chooser_) { openChooser() = std::move(chooser_); }

std::optional<QString> chooseFileToSave(QWidget* parent, const SaveFileRequest& request) {
  if (chooser()) return chooser()(parent, request);
  const PortalAnswer answer =
      saveFileThroughPortal(QDBusConnection::sessionBus(), portalParentWindow(parent), request);
  if (answer.kind == PortalAnswer::Kind::chosen) return answer.path;
  if (answer.kind == PortalAnswer::Kind::cancelled) return std::nullopt;
  // The dialog is owned here despite having a parent, so it goes when this function returns
  // instead of piling up under the parent.
  std::unique_ptr<QFileDialog> dialog(makeSaveFileDialog(parent, request));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return dialog->selectedFiles().front();
}

// Installing an empty chooser brings back the portal and the Qt dialog.
void setSaveFileChooser(SaveFileChooser chooser_) { chooser() = std::move(chooser_); }

}  // namespace kestrow::platform
