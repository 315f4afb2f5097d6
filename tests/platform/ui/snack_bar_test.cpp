#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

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

// A message that comes while another is up waits for it, then shows for its own whole time.
TEST_F(SnackBarTest, MessagesTakeTurnsAndEachShowsForItsWholeTime) {
  auto* host = SnackBarHost::install(&content);
  QSignalSpy hidden(host, &SnackBarHost::messageHidden);
  showSnackBar(button, "Settings saved.", 50ms);
  showSnackBar(button, "Settings saved.", 50ms);
  showSnackBar(button, "Something else.", 50ms);

  ASSERT_EQ(barsShown().size(), 1);
  EXPECT_EQ(host->message(), "Settings saved.");
  const std::vector<QString> expected{"Settings saved.", "Settings saved.", "Something else."};
  std::vector<QString> seen{host->message()};
  // Looked at just after each one went: by then the next is up.
  QObject::connect(host, &SnackBarHost::messageHidden, host, [&] {
    QMetaObject::invokeMethod(host, [&] {
      if (host->isShowing()) seen.push_back(host->message());
    }, Qt::QueuedConnection);
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return !host->isShowing(); }, 2000));
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(hidden.count(), 3);
  EXPECT_TRUE(barsShown().isEmpty());
}

// hideMessage brings the next one on; withdraw takes a text down wherever it is in the line; a
// message with no time limit gives way to the next at once.
TEST_F(SnackBarTest, MessagesCanBeTakenDownShownOrWaiting) {
  auto* host = SnackBarHost::install(&content);
  host->showMessage("a", 60s);
  host->showMessage("b", 60s);
  host->showMessage("a", 60s);
  host->showMessage("c", 60s);
  host->hideMessage();
  EXPECT_EQ(host->message(), "b");
  host->withdraw("a");
  EXPECT_EQ(host->message(), "b");
  host->hideMessage();
  EXPECT_EQ(host->message(), "c") << "the waiting \"a\" was withdrawn";
  host->withdraw("c");
  EXPECT_FALSE(host->isShowing());

  host->showMessage("until told", 0ms);
  host->showMessage("next", 60s);
  EXPECT_EQ(host->message(), "next");
}

TEST_F(SnackBarTest, TheReplacedMessagesClockDoesNotHideTheNewOne) {
  auto* host = SnackBarHost::install(&content);
  host->showMessage("first", 20ms);
  host->showMessage("second", 60s);
  // However late a loaded machine lets the first go, the second then stays: the first's clock,
  // run out, does not take it down too.
  EXPECT_TRUE(QTest::qWaitFor([&] { return host->message() == "second"; }, 5000));
  QTest::qWait(100);
  EXPECT_EQ(host->message(), "second");
  EXPECT_TRUE(host->isShowing());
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

// The bar never covers the control that raised it: over it, it moves up above it.
TEST_F(SnackBarTest, KeepsTheControlThatRaisedItInSight) {
  auto* host = SnackBarHost::install(&content);
  const auto container = [&] {
    return host->snackBar()->geometry().adjusted(SnackBar::shadowMargin, SnackBar::shadowMargin,
                                                 -SnackBar::shadowMargin, -SnackBar::shadowMargin);
  };
  button->setGeometry(300, 560, 200, 40);  // where the bar would sit
  button->show();
  host->showMessage("Settings saved.", 60s, button);
  EXPECT_FALSE(container().intersects(button->geometry()));
  EXPECT_EQ(container().bottom() + 1, button->geometry().top() - SnackBarHost::bottomMargin);

  host->hideMessage();
  button->setGeometry(300, 20, 200, 40);  // out of the way
  host->showMessage("Settings saved.", 60s, button);
  EXPECT_EQ(container().bottom() + 1, 600 - SnackBarHost::bottomMargin);
}

// A message with an action: pressing it runs the action once and takes the message down; the
// bar takes presses only while it has one, and its text leaves the action room. The next message
// shows without the action.
TEST_F(SnackBarTest, AnActionRunsOnceAndTakesItsMessageDown) {
  auto* host = SnackBarHost::install(&content);
  int runs = 0;
  host->showMessage("The session is left out of the totals.", 0ms, nullptr, {"Undo", [&] { ++runs; }});
  SnackBar* bar = host->snackBar();
  auto* action = bar->actionButton();
  ASSERT_TRUE(action->isVisible());
  EXPECT_EQ(action->text(), "Undo");
  EXPECT_FALSE(bar->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the action could not be pressed";
  EXPECT_TRUE(bar->geometry().contains(action->geometry().translated(bar->pos())));
  EXPECT_GE(bar->sizeFor(800).width(), SnackBar().sizeFor(800).width());
  QTest::mouseClick(action, Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(host->isShowing());
  action->click();
  EXPECT_EQ(runs, 1) << "ran again once its message was gone";

  host->showMessage("Settings saved.", 0ms);
  EXPECT_FALSE(bar->actionButton()->isVisible());
  EXPECT_TRUE(bar->testAttribute(Qt::WA_TransparentForMouseEvents)) << "a bar without an action holds presses back";
}

}  // namespace
}  // namespace kestrow::platform
