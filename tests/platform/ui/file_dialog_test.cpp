#include "platform/ui/file_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "platform/ui/theme.h"

namespace kestrow::platform {
namespace {

// HOME and XDG_CONFIG_HOME (where user-dirs.dirs names the documents folder) in a folder of the
// test's own, put back afterwards.
class OwnHome {
 public:
  OwnHome() : _home(qgetenv("HOME")), _config(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", _dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (_dir.path() + "/.config").toUtf8());
    QDir(_dir.path()).mkpath(".config");
  }
  ~OwnHome() {
    qputenv("HOME", _home);
    qputenv("XDG_CONFIG_HOME", _config);
  }
  QString path(const QString& relative = {}) const {
    return relative.isEmpty() ? _dir.path() : _dir.filePath(relative);
  }

 private:
  QTemporaryDir _dir;
  QByteArray _home;
  QByteArray _config;
};

double lightness(const QColor& colour) { return colour.lightnessF(); }

// Where no portal answers, Qt's dialog asks: it starts in the documents folder the desktop names,
// or ~/Documents, or home when there is none (never the folder Kestrow was started in), and it
// is as dark as the rest of Kestrow, down to its file list and name field.
TEST(SaveFileDialog, StartsInTheDocumentsFolderOrHomeAndIsDark) {
  struct Case {
    const char* name;
    std::function<void(const OwnHome&)> make;
    QString folder;  // relative to home; empty: home itself
  };
  const Case cases[] = {
      {"the desktop's documents folder",
       [](const OwnHome& home) {
         QDir(home.path()).mkpath("Papers");
         QDir(home.path()).mkpath("Documents");
         QFile dirs(home.path(".config/user-dirs.dirs"));
         ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
         dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
       },
       "Papers"},
      {"~/Documents", [](const OwnHome& home) { QDir(home.path()).mkpath("Documents"); }, "Documents"},
      {"no documents folder", [](const OwnHome&) {}, ""},
      {"a documents folder named that does not exist",
       [](const OwnHome& home) {
         QFile dirs(home.path(".config/user-dirs.dirs"));
         ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
         dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n");
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OwnHome home;
    c.make(home);
    const QString expected = QDir(home.path(c.folder)).canonicalPath();
    EXPECT_EQ(QDir(startFolder()).canonicalPath(), expected);
    // As the export asks: a name in the start folder.
    const std::unique_ptr<QFileDialog> dialog(makeSaveFileDialog(
        nullptr, {"Export history", QDir(startFolder()).filePath("history.csv"), "CSV files (*.csv)"}));
    EXPECT_EQ(dialog->directory().canonicalPath(), expected);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  }

  // A folder asked for that does not exist (gone since) is not left to the working folder either.
  const OwnHome home;
  const std::unique_ptr<QFileDialog> dialog(
      makeSaveFileDialog(nullptr, {"Export history", home.path("missing/history.csv"), "CSV files (*.csv)"}));
  EXPECT_EQ(dialog->directory().canonicalPath(), QDir(home.path()).canonicalPath());

  dialog->show();
  const QPalette kestrow = Theme::current().palette();
  for (const QWidget* part : {static_cast<const QWidget*>(dialog.get()),
                              static_cast<const QWidget*>(dialog->findChild<QAbstractItemView*>("listView")),
                              static_cast<const QWidget*>(dialog->findChild<QLineEdit*>())}) {
    ASSERT_NE(part, nullptr);
    SCOPED_TRACE(part->metaObject()->className());
    EXPECT_EQ(part->palette().color(QPalette::Window), kestrow.color(QPalette::Window));
    EXPECT_EQ(part->palette().color(QPalette::Base), kestrow.color(QPalette::Base));
    EXPECT_LT(lightness(part->palette().color(QPalette::Base)), 0.3);
    EXPECT_GT(lightness(part->palette().color(QPalette::Text)), 0.7);
  }
  // What is drawn is dark too, not only what the palette says.
  const QImage drawn = dialog->grab().toImage();
  EXPECT_LT(lightness(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2)), 0.3);
}

}  // namespace
}  // namespace kestrow::platform
