#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/snack_bar.h"
#include "platform/ui/snack_bar_host.h"
#include "ui_kit_test_theme.h"

namespace kestrow::platform {
namespace {

using namespace std::chrono_literals;

class SnackBarTest : public UiKitTest {
 protected:
  void SetUp() override {
    UiKitTest::SetUp();
    content.resize(800, 600);
    page = new QWidget(&content);
    button = new QWidget(page);
    content.show();
  }

  QList<SnackBar*> barsShown() const {
    QList<SnackBar*> shown;
    for (auto* bar : content.findChildren<SnackBar*>()) {
      if (bar->isVisible()) shown.append(bar);
    }
    return shown;
  }

  QWidget content;
  QWidget* page = nullptr;
  QWidget* button = nullptr;
};

TEST_F(SnackBarTest, PagesReachTheHostInstalledAboveThem) {
  auto* host = SnackBarHost::install(&content);
  EXPECT_EQ(SnackBarHost::install(&content), host);
  EXPECT_EQ(SnackBarHost::of(button), host);

  // Without one installed, the window gets its own, and keeps it.
  QWidget window;
  auto* inner = new QWidget(new QWidget(&window));
  auto* made = SnackBarHost::of(inner);
  EXPECT_EQ(made->content(), &window);
  EXPECT_EQ(SnackBarHost::of(inner), made);
}

TEST_F(SnackBarTest, ANewMessageReplacesTheShownOneAtOnceAndHidesAfterItsDuration) {
  auto* host = SnackBarHost::install(&content);
  QSignalSpy hidden(host, &SnackBarHost::messageHidden);
  showSnackBar(button, "Settings saved.", 60s);
  showSnackBar(button, "Settings saved again.", 30ms);

  const auto shown = barsShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown.front()->text(), "Settings saved again.");
  EXPECT_EQ(host->message(), "Settings saved again.");
  EXPECT_EQ(hidden.count(), 0);

  EXPECT_TRUE(QTest::qWaitFor([&] { return !host->isShowing(); }));
  EXPECT_TRUE(barsShown().isEmpty());
  EXPECT_EQ(hidden.count(), 1);
}

TEST_F(SnackBarTest, TheReplacedMessagesClockDoesNotHideTheNewOne) {
  auto* host = SnackBarHost::install(&content);
  host->showMessage("first", 20ms);
  host->showMessage("second", 60s);
  QTest::qWait(100);
  EXPECT_EQ(host->message(), "second");
}

TEST_F(SnackBarTest, SitsCentredAtTheBottomAndFollowsTheContentsSize) {
  auto* host = SnackBarHost::install(&content);
  host->showMessage("Settings saved.", 60s);
  for (const QSize size : {QSize(800, 600), QSize(420, 300)}) {
    SCOPED_TRACE(size.width());
    content.resize(size);
    const QRect container = host->snackBar()->geometry().adjusted(
        SnackBar::shadowMargin, SnackBar::shadowMargin, -SnackBar::shadowMargin, -SnackBar::shadowMargin);
    EXPECT_EQ(container.bottom() + 1, size.height() - SnackBarHost::bottomMargin);
    EXPECT_NEAR(container.center().x(), size.width() / 2, 1);
    EXPECT_LE(container.width(), size.width());
    EXPECT_GE(container.height(), SnackBar::singleLineHeight);
  }
}

}  // namespace
}  // namespace kestrow::platform
