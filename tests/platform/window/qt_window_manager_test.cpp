/*
 * Runs the window manager wrapper on plain widgets and checks the state, size, place and flags
 * they end up with, and how failures come out. The manager's operations are coroutine tasks, so
 * each one goes through awaitTask, which runs the event loop until the task ends and rethrows its
 * exception.
 */
#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>

#include <memory>
#include <stdexcept>

#include "platform/window/qt_window_manager.h"
#include "support/await_task.h"

namespace kestrow::platform {
namespace {

using testing::awaitTask;

const WindowOptions mainWindowOptions{
    .size = QSize(980, 660),
    .center = true,
    .minimumSize = QSize(880, 600),
    .backgroundColor = QColor(0, 0, 0, 0),
    .titleBarStyle = TitleBarStyle::hidden,
};

// Whatever state the window would reopen in, it opens normal, at the size asked for, centred on
// the usable area of the target screen, frameless and translucent; the ready callback runs after.
TEST(QtWindowManager, OpensANormalCentredFramelessWindowWhateverTheStartingState) {
  const Qt::WindowStates starts[] = {Qt::WindowNoState, Qt::WindowMaximized, Qt::WindowFullScreen,
                                     Qt::WindowMinimized};
  for (const auto start : starts) {
    SCOPED_TRACE(static_cast<int>(start));
    QWidget window;
    // On a window not yet shown this only stores the state it would open in.
    window.setWindowState(start);
    QtWindowManager manager(&window);
    awaitTask(manager.ensureInitialized());

    // A default QSize is invalid, so the size check below also fails if the callback never runs.
    QSize sizeWhenReady;
    awaitTask(manager.waitUntilReadyToShow(mainWindowOptions, [&]() -> QCoro::Task<> {
      sizeWhenReady = window.size();
      co_await manager.show();
      co_await manager.focus();
    }));

    EXPECT_EQ(sizeWhenReady, QSize(980, 660));
    EXPECT_EQ(window.windowState(), Qt::WindowNoState);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(980, 660));
    EXPECT_EQ(window.minimumSize(), QSize(880, 600));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    const QRect area = QtWindowManager::targetScreen()->availableGeometry();
    // Centres are whole pixels, so rounding may leave them one apart: a window 980 wide at x = 0
    // has its centre at 489.
    EXPECT_LE((window.frameGeometry().center() - area.center()).manhattanLength(), 1);
  }
}

TEST(QtWindowManager, WindowCannotBeMadeSmallerThanTheMinimum) {
  QWidget window;
  QtWindowManager manager(&window);
  awaitTask(manager.waitUntilReadyToShow(mainWindowOptions, {}));
  // The minimum bounds the size without fixing it: 100 by 100 becomes 880 by 600, while 1200 by
  // 900 is taken as asked.
  window.resize(100, 100);
  EXPECT_EQ(window.size(), QSize(880, 600));
  window.resize(1200, 900);
  EXPECT_EQ(window.size(), QSize(1200, 900));
}

TEST(QtWindowManager, ShowRestoresAMinimisedWindow) {
  QWidget window;
  QtWindowManager manager(&window);
  window.showMinimized();
  awaitTask(manager.show());
  EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(window.isVisible());
}

TEST(QtWindowManager, AFailingReadyCallbackIsReportedNotThrown) {
  QWidget window;
  QtWindowManager manager(&window);
  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(awaitTask(manager.waitUntilReadyToShow(mainWindowOptions, []() -> QCoro::Task<> {
    // The co_return after this is never reached, but it makes the lambda a coroutine, so the
    // exception travels inside the task and is not thrown by the call itself.
    throw std::runtime_error("no display");
    co_return;
  })));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no display"), std::string::npos);
}

TEST(QtWindowManager, AWindowThatIsGoneIsAnErrorNotACrash) {
  auto window = std::make_unique<QWidget>();
  QtWindowManager manager(window.get());
  // The manager does not own the window, so it can outlive it, and the next call has to notice
  // that.
  window.reset();
  EXPECT_THROW(awaitTask(manager.waitUntilReadyToShow(mainWindowOptions, {})), std::logic_error);
}

}  // namespace
}  // namespace kestrow::platform
