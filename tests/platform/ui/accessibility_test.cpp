/*
 * Looks at the widgets as a screen reader would, through the QAccessibleInterface that Qt returns
 * for each. The tests read role, name and state there, trigger actions through its action
 * interface, and compare the result with the widget's own signals and properties. Where a change
 * must also be announced, an AccessibilityRecorder collects the events sent while it exists and is
 * asked for those about one widget. Tables of factories put different widgets through the same
 * steps.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/checkbox.h"
#include "platform/ui/circular_progress_indicator.h"
#include "platform/ui/filled_button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/outlined_button.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/switch.h"
#include "support/accessibility_recorder.h"
#include "ui_kit_test_theme.h"

namespace kestrow::platform {
namespace {

using testing::AccessibilityRecorder;
using AccessibilityTest = UiKitTest;

// Qt owns the interface, so callers must not delete it. It can be null, which is why the tests
// assert on it before use.
QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

TEST_F(AccessibilityTest, ButtonsArePushButtonsNamedByWhatTheyShowAndPressedAtOnce) {
  struct Case {
    const char* kind;
    std::function<QAbstractButton*()> make;
    const char* name;
  };
  const Case cases[] = {
      {"filled", [] { return new FilledButton("Start focus session", "play_arrow"); }, "Start focus session"},
      {"outlined", [] { return new OutlinedButton("Stop session", "stop"); }, "Stop session"},
      {"icon, by its tooltip", [] { return new IconButton("more_vert", "Settings"); }, "Settings"},
      {"icon, named apart from its tooltip",
       [] {
         auto* up = new IconButton("keyboard_arrow_up", "Add 5 minutes");
         // The name is set before the tooltip changes, so this case fails if a new tooltip
         // overwrites a name chosen apart from it.
         up->setAccessibleName("Increase target minutes");
         up->setToolTip("Add five minutes");
         return up;
       },
       "Increase target minutes"},
      {"label without a name of its own",
       [] {
         auto* button = new FilledButton("Save changes");
         // Clearing the name forces the fallback: what is read out must then come from the label.
         button->setAccessibleName(QString());
         return button;
       },
       "Save changes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The factories return widgets without a parent, so the test has to own them.
    std::unique_ptr<QAbstractButton> button(c.make());
    button->show();
    QAccessibleInterface* iface = accessible(button.get());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), c.name);
    // When a widget has no description, Qt offers its tooltip instead. An icon button named by its
    // tooltip would then be read out as "Settings" twice.
    EXPECT_NE(iface->text(QAccessible::Description), c.name) << "the name is not read twice";
    EXPECT_FALSE(iface->state().checkable);

    // A press is a click at once, not a press now and a click a tenth of a second later.
    QSignalSpy clicked(button.get(), &QAbstractButton::clicked);
    ASSERT_NE(iface->actionInterface(), nullptr);
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // No event loop runs between the action and this count, so a click delivered later by a timer
    // would be missed and the test would fail.
    EXPECT_EQ(clicked.count(), 1);

    button->setEnabled(false);
    EXPECT_TRUE(iface->state().disabled);
    EXPECT_FALSE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The action is triggered although it is no longer listed, as a client with an older list
    // might do; the count has to stay at 1.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);
  }
}

TEST_F(AccessibilityTest, ANewLabelRenamesTheButtonAndSaysSo) {
  FilledButton button("Pause session", "pause");
  button.show();
  // Created after `show`, so that events from the button's appearance are not recorded.
  AccessibilityRecorder events;
  button.setLabel("Resume session");
  EXPECT_EQ(accessible(&button)->text(QAccessible::Name), "Resume session");
  const auto renamed = events.about(&button, QAccessible::NameChanged);
  ASSERT_FALSE(renamed.empty());
  // More than one event may be sent, but the last has to carry the new name.
  EXPECT_EQ(renamed.back().name, "Resume session");
}

TEST_F(AccessibilityTest, TogglesAreCheckBoxesThatReportEveryChangeOfState) {
  struct Case {
    const char* kind;
    std::function<QAbstractButton*()> make;
  };
  const Case cases[] = {
      {"switch",
       [] {
         auto* toggle = new Switch;
         toggle->setAccessibleName("Enable sound");
         return toggle;
       }},
      {"checkbox", [] { return new Checkbox("Enable sound"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<QAbstractButton> toggle(c.make());
    toggle->show();
    QAccessibleInterface* iface = accessible(toggle.get());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::CheckBox);
    EXPECT_EQ(iface->text(QAccessible::Name), "Enable sound");
    EXPECT_TRUE(iface->state().checkable);
    EXPECT_FALSE(iface->state().checked);

    AccessibilityRecorder events;
    // Keeps only the state changes that concern the check mark, since others, such as becoming
    // disabled, arrive under the same event type. It counts from the start of the recording, so
    // the totals below add up: 1 after the toggle, 2 after setChecked, and still 2 once disabled.
    const auto changes = [&] {
      auto checks = events.about(toggle.get(), QAccessible::StateChanged);
      std::erase_if(checks, [](const auto& e) { return !e.changed.checked; });
      return checks;
    };
    QSignalSpy clicked(toggle.get(), &QAbstractButton::clicked);
    ASSERT_NE(iface->actionInterface(), nullptr);
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(clicked.count(), 1) << "a toggle is a click, so whoever listens for clicks hears it";
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(iface->state().checked);
    EXPECT_EQ(changes().size(), 1u);

    // Set by its owner, not by the user: still reported.
    toggle->setChecked(false);
    EXPECT_FALSE(iface->state().checked);
    EXPECT_EQ(changes().size(), 2u);

    toggle->setEnabled(false);
    // Here the toggle is unchecked and disabled, so an action that got through would show both as
    // a check mark and as a third change.
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(changes().size(), 2u) << "a disabled toggle does not change";
  }
}

TEST_F(AccessibilityTest, EveryMessageOfTheSnackBarIsAnnouncedAsANotification) {
  QWidget content;
  content.resize(800, 600);
  content.show();
  auto* host = SnackBarHost::install(&content);
  QAccessibleInterface* bar = accessible(host->snackBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->role(), QAccessible::Notification);
  EXPECT_TRUE(bar->state().invisible);

  AccessibilityRecorder events;
  host->showMessage("Settings saved.", std::chrono::seconds(4));
  host->showMessage("Could not save.", std::chrono::seconds(4));  // waits its turn
  // The second message is already queued, yet only one alert exists: announcing at the time of the
  // request would give two.
  EXPECT_EQ(events.about(host->snackBar(), QAccessible::Alert).size(), 1u) << "announced when it shows";
  EXPECT_FALSE(bar->state().invisible);
  EXPECT_FALSE(bar->state().focusable) << "it never takes the focus from what the user is doing";
  // Hiding the first message brings up the waiting one at once, so the test needn't sit out the
  // four seconds.
  host->hideMessage();
  const auto alerts = events.about(host->snackBar(), QAccessible::Alert);
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].name, "Settings saved.");
  EXPECT_EQ(alerts[1].name, "Could not save.");
  // With the queue empty, hiding the second message hides the bar itself.
  host->hideMessage();
  EXPECT_TRUE(bar->state().invisible);
}

TEST_F(AccessibilityTest, ContainersAndIndicatorsSayWhatTheyAre) {
  Card card;
  card.setAccessibleName("New session");
  AppBar bar("Settings");
  CircularProgressIndicator spinner;
  spinner.setAccessibleName("Loading settings");
  struct Case {
    QWidget* widget;
    QAccessible::Role role;
    const char* name;
  };
  // None of these widgets has been shown, so role and name must be right for hidden widgets too.
  // The bar gets no accessible name here: its title has to serve as one.
  for (const Case& c :
       {Case{&card, QAccessible::Grouping, "New session"}, Case{&bar, QAccessible::ToolBar, "Settings"},
        Case{&spinner, QAccessible::ProgressBar, "Loading settings"}}) {
    SCOPED_TRACE(c.name);
    QAccessibleInterface* iface = accessible(c.widget);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), c.role);
    EXPECT_EQ(iface->text(QAccessible::Name), c.name);
  }
  bar.setTitle("Preferences");
  // The interface is asked again after the change, so a name fixed when the bar was built would
  // fail.
  EXPECT_EQ(accessible(&bar)->text(QAccessible::Name), "Preferences");
  EXPECT_FALSE(accessible(&spinner)->state().busy) << "hidden, it does not turn";
  spinner.show();
  EXPECT_TRUE(accessible(&spinner)->state().busy);
}

}  // namespace
}  // namespace kestrow::platform
