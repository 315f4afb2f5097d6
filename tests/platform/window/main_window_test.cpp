/*
 * Drives a real main window and its minimise, zoom and close buttons with synthesized clicks, and
 * reads the result back from the window state, widget geometry, rendered pixels and the
 * accessibility interface. Tests that need a shown window carrying buttons build a
 * WindowWithButtons and look the buttons up by object name, so those names are part of what is
 * checked. The zoom button gets the closest look: its glyph, accessible name and tooltip have to
 * follow the window's state, whichever side changed it. Edge detection is checked as plain
 * arithmetic, without a window.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/window/main_window.h"
#include "platform/window/window_buttons.h"
#include "platform/ui/ui_kit_test_theme.h"
#include "support/accessibility_recorder.h"

namespace kestrow::platform {
namespace {

// The cases pin the border at both sides of its limit: in a width of 980, x = 974 still counts as
// the right edge and x = 973 does not, so the last six columns resize. Near a corner both edges
// are reported together, as at (2, 2), while (6, 6) is already inside.
TEST(MainWindow, EdgesAndCornersResizeTheInsideDoesNot) {
  const QSize size(980, 660);
  struct Case {
    QPoint at;
    Qt::Edges edges;
  };
  const Case cases[] = {
      {{490, 330}, {}},
      {{6, 6}, {}},
      {{0, 330}, Qt::LeftEdge},
      {{979, 330}, Qt::RightEdge},
      {{974, 330}, Qt::RightEdge},
      {{973, 330}, {}},
      {{490, 0}, Qt::TopEdge},
      {{490, 659}, Qt::BottomEdge},
      {{2, 2}, Qt::TopEdge | Qt::LeftEdge},
      {{978, 658}, Qt::BottomEdge | Qt::RightEdge},
      {{978, 1}, Qt::TopEdge | Qt::RightEdge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.at.x()).arg(c.at.y()).toStdString());
    EXPECT_EQ(MainWindow::edgesAt(c.at, size), c.edges);
  }
}

// The QPointer turns null when its label is destroyed. No events run between setContent and the
// check, so the old content has to be deleted at once; a deletion left to the event loop would
// fail here.
TEST(MainWindow, NewContentReplacesAndDeletesTheOld) {
  MainWindow window;
  QPointer<QWidget> first = new QLabel("first");
  window.setContent(first);
  EXPECT_EQ(first->parentWidget(), &window);
  auto* second = new QLabel("second");
  window.setContent(second);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(window.content(), second);
}

// A shown main window whose content carries the window buttons, as the frame's does.
struct WindowWithButtons {
  MainWindow window;
  // The buttons belong to the content and the content goes to the window, so nothing here is
  // deleted by hand. Lookups by name from the window still find the buttons, because findChild
  // searches all levels below it.
  WindowWithButtons() {
    auto* content = new QWidget;
    new WindowButtons(content);
    window.setContent(content);
    window.resize(980, 660);
    window.show();
  }
};

TEST(WindowButtons, MinimiseZoomAndCloseActOnTheirWindow) {
  WindowWithButtons shown;
  MainWindow& window = shown.window;
  auto button = [&](const char* name) { return window.findChild<QAbstractButton*>(name); };
  ASSERT_TRUE(button("zoomWindowButton") && button("minimizeWindowButton") && button("closeWindowButton"));

  QTest::mouseClick(button("zoomWindowButton"), Qt::LeftButton);
  EXPECT_TRUE(window.isMaximized());
  QTest::mouseClick(button("zoomWindowButton"), Qt::LeftButton);
  EXPECT_FALSE(window.isMaximized());

  QTest::mouseClick(button("minimizeWindowButton"), Qt::LeftButton);
  EXPECT_TRUE(window.isMinimized());
  // Brings the window back from minimised, so the close click starts from a normal window.
  window.showNormal();

  QTest::mouseClick(button("closeWindowButton"), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
}

// Each side of the desktop's layout at its own edge, in the layout's order, which Tab follows too;
// what the layout leaves out is hidden, and the strip keeps its height.
TEST(WindowButtons, EachSideOfTheLayoutSitsAtItsEdgeInOrder) {
  constexpr auto minimize = WindowButton::minimize;
  constexpr auto maximize = WindowButton::maximize;
  constexpr auto close = WindowButton::close;
  struct Case {
    const char* name;
    // The first list is the left side, the second the right, both from left to right.
    ButtonLayout layout;
    std::vector<QString> atLeft;
    std::vector<QString> atRight;
  };
  const Case cases[] = {
      {"default",
       defaultButtonLayout(),
       {},
       {"minimizeWindowButton", "zoomWindowButton", "closeWindowButton"}},
      {"all left, close first",
       {{close, minimize, maximize}, {}},
       {"closeWindowButton", "minimizeWindowButton", "zoomWindowButton"},
       {}},
      {"split",
       {{close}, {maximize, minimize}},
       {"closeWindowButton"},
       {"zoomWindowButton", "minimizeWindowButton"}},
      {"close alone", {{}, {close}}, {}, {"closeWindowButton"}},
      {"none", {}, {}, {}},
  };
  // One window serves all the cases, so each layout also has to replace the one before it, and a
  // button that drops out has to be hidden.
  MainWindow window;
  auto* content = new QWidget;
  auto* buttons = new WindowButtons(content);
  // A control of the page after them, as in the frame.
  (new QPushButton(QStringLiteral("page"), content))->move(0, 100);
  window.setContent(content);
  window.resize(980, 660);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    buttons->setButtonLayout(c.layout);
    // A fixed width of 400 gives the later checks their numbers: 200 parts left from right, and
    // 399 is the last column, since QRect::right() is x + width - 1.
    buttons->setGeometry(0, 0, 400, buttons->sizeHint().height());
    QCoreApplication::processEvents();
    EXPECT_EQ(buttons->height(), 28);
    std::vector<QAbstractButton*> shown;
    for (auto* button : buttons->findChildren<QAbstractButton*>()) {
      if (button->isVisible()) shown.push_back(button);
    }
    // findChildren does not return the buttons in their order on screen, so they are sorted by
    // position first.
    std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    std::vector<QString> left;
    std::vector<QString> right;
    for (auto* button : shown) (button->x() < 200 ? left : right).push_back(button->objectName());
    EXPECT_EQ(left, c.atLeft);
    EXPECT_EQ(right, c.atRight);
    if (!left.empty()) {
      EXPECT_EQ(shown.front()->x(), 0);
    }
    if (!right.empty()) {
      EXPECT_EQ(shown.back()->geometry().right(), 399);
    }
    // For the split layout this expects close, then zoom, then minimise, across the gap between
    // the sides. The focus chain holds all widgets, so another one sitting between two buttons
    // would fail it too.
    for (std::size_t i = 1; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i - 1]->nextInFocusChain(), shown[i]) << "Tab goes on to the next button on the right";
    }
  }
}

using WindowButtonsFocus = UiKitTest;

TEST_F(WindowButtonsFocus, TabShowsTheFocusOnEachButton) {
  WindowButtons buttons;
  // Keyboard focus goes to a widget in the active window, so the strip is shown and activated by
  // itself first.
  ASSERT_TRUE(shownActive(buttons));
  for (const char* name : {"minimizeWindowButton", "zoomWindowButton", "closeWindowButton"}) {
    SCOPED_TRACE(name);
    auto* button = buttons.findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << "Tab reaches it";
    EXPECT_GE(pixelsChangedByFocus(buttons, *button, Qt::TabFocusReason), 60);
  }
}

TEST(WindowButtons, ScreenReadersHearWhatEachButtonWillDo) {
  WindowWithButtons shown;
  MainWindow& window = shown.window;
  const auto accessible = [&](const char* name) {
    return QAccessible::queryAccessibleInterface(window.findChild<QAbstractButton*>(name));
  };
  for (const auto& [object, name] :
       {std::pair{"minimizeWindowButton", "Minimize"}, std::pair{"zoomWindowButton", "Maximize"},
        std::pair{"closeWindowButton", "Close"}}) {
    SCOPED_TRACE(object);
    // Covers a missing button as well as a missing interface: the query gives null for a null
    // object.
    ASSERT_NE(accessible(object), nullptr);
    EXPECT_EQ(accessible(object)->role(), QAccessible::Button);
    EXPECT_EQ(accessible(object)->text(QAccessible::Name), name);
  }

  testing::AccessibilityRecorder events;
  auto* zoom = window.findChild<QAbstractButton*>("zoomWindowButton");
  QTest::mouseClick(zoom, Qt::LeftButton);
  ASSERT_TRUE(window.isMaximized());
  EXPECT_EQ(accessible("zoomWindowButton")->text(QAccessible::Name), "Restore");
  EXPECT_EQ(zoom->toolTip(), "Restore");
  // The recorder was created before the click, so it can hear the rename. The last event counts,
  // as there may be several.
  const auto renamed = events.about(zoom, QAccessible::NameChanged);
  ASSERT_FALSE(renamed.empty());
  EXPECT_EQ(renamed.back().name, "Restore");

  // Pressed through the interface, as a screen reader does.
  accessible("zoomWindowButton")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // An accessible press may take effect only once events run, so the state is waited for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized(); }));
  EXPECT_EQ(accessible("zoomWindowButton")->text(QAccessible::Name), "Maximize");
}

// Whether the zoom button draws the restore glyph (a window behind another): the front window's
// top edge crosses the middle of the button, which the maximise glyph's square leaves empty.
bool drawsRestore(QWidget& zoom) {
  // A pixel the button leaves unpainted keeps this dark canvas, whose lightness is about 32, far
  // below the limit of 150.
  const QImage image = renderOver(zoom, QColor(0xFF1E1F23));
  return image.pixelColor(zoom.width() / 2, zoom.height() / 2 - 3).lightness() > 150;
}

// The zoom button shows what a press will do, whoever changed the window's state: its own press,
// or the desktop (a keyboard shortcut of the window manager, a double click on its own border).
TEST(WindowButtons, TheZoomButtonShowsRestoreWhileTheWindowIsMaximised) {
  struct Way {
    const char* name;
    std::function<void(MainWindow&, QAbstractButton&)> maximise, restore;
  };
  // The second way goes around the button, so the glyph and name can change only if the button
  // follows the window's own state.
  const Way ways[] = {
      {"its button", [](MainWindow&, QAbstractButton& zoom) { QTest::mouseClick(&zoom, Qt::LeftButton); },
       [](MainWindow&, QAbstractButton& zoom) { QTest::mouseClick(&zoom, Qt::LeftButton); }},
      {"the desktop", [](MainWindow& window, QAbstractButton&) { window.setWindowState(Qt::WindowMaximized); },
       [](MainWindow& window, QAbstractButton&) { window.setWindowState(Qt::WindowNoState); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    WindowWithButtons shown;
    auto* zoom = shown.window.findChild<QAbstractButton*>("zoomWindowButton");
    ASSERT_NE(zoom, nullptr);
    EXPECT_FALSE(drawsRestore(*zoom));
    way.maximise(shown.window, *zoom);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.window.isMaximized(); }));
    EXPECT_TRUE(drawsRestore(*zoom));
    EXPECT_EQ(zoom->accessibleName(), "Restore");
    way.restore(shown.window, *zoom);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.window.isMaximized(); }));
    EXPECT_FALSE(drawsRestore(*zoom));
    EXPECT_EQ(zoom->accessibleName(), "Maximize");
  }
}

// The content is a plain QWidget, which ignores mouse events, so the double click passes on to the
// window. The second one lands on a window that is already maximised: were it taken for a zoom,
// the window would be restored and the last check would fail.
TEST(MainWindow, DoubleClickOnTheEmptyTopStripZooms) {
  MainWindow window;
  window.setContent(new QWidget);
  window.resize(980, 660);
  window.show();
  QTest::mouseDClick(window.content(), Qt::LeftButton, {}, QPoint(400, 20));
  EXPECT_TRUE(window.isMaximized());
  QTest::mouseDClick(window.content(), Qt::LeftButton, {}, QPoint(400, 200));  // below the strip
  EXPECT_TRUE(window.isMaximized());
}

}  // namespace
}  // namespace kestrow::platform
