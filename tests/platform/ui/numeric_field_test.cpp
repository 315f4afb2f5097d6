/*
 * Drives a numeric field with simulated keys and focus changes and checks the text it keeps, the
 * signals it sends and its selection. The fixture puts the field beside a plain line edit in an
 * active window, so that there is somewhere else for the focus to go.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/numeric_field.h"
#include "ui_kit_test_theme.h"

namespace kestrow::platform {
namespace {

class NumericFieldTest : public UiKitTest {
 protected:
  void SetUp() override {
    // The base class goes first, so the test theme is in place before the field is created.
    UiKitTest::SetUp();
    auto* layout = new QVBoxLayout(&window);
    field = new NumericField;
    other = new QLineEdit;
    // The layout hands both widgets to the window, which deletes them; the raw pointers own
    // nothing.
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Activation hands the focus to the first field; each test starts from the other one.
    other->setFocus();
  }

  QWidget window;
  NumericField* field = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(NumericFieldTest, OnlyDigitsGetIn) {
  field->setFocus();
  const struct {
    const char* typed;
    // A refused character is dropped alone and typing goes on: "+1.5e3" loses its sign, point and
    // e and leaves "153".
    const char* kept;
  } cases[] = {{"25", "25"}, {"1a2b3", "123"}, {"-7", "7"}, {" 4 5 ", "45"}, {"+1.5e3", "153"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    field->clear();
    QTest::keyClicks(field, c.typed);
    EXPECT_EQ(field->text(), c.kept);
  }
}

TEST_F(NumericFieldTest, ReportsFocusChangesAndReturnEndsTheEditing) {
  QSignalSpy focus(field, &NumericField::focusChanged);
  QSignalSpy finished(field, &QLineEdit::editingFinished);

  field->setFocus(Qt::MouseFocusReason);
  other->setFocus(Qt::TabFocusReason);
  field->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(field, "60");
  // Return also takes the focus away from the field, which makes the fourth focus report after in,
  // out and in.
  QTest::keyClick(field, Qt::Key_Return);

  ASSERT_EQ(focus.count(), 4);
  EXPECT_EQ(focus.at(0).at(0).toBool(), true);
  EXPECT_EQ(focus.at(1).at(0).toBool(), false);
  EXPECT_EQ(focus.at(2).at(0).toBool(), true);
  EXPECT_EQ(focus.at(3).at(0).toBool(), false);
  EXPECT_FALSE(field->hasFocus());
  // A line edit can report the end of editing both for Return and for losing the focus, so the
  // exact count is left open.
  EXPECT_GE(finished.count(), 1);
  EXPECT_EQ(field->text(), "60");
}

TEST_F(NumericFieldTest, CanSelectEverythingWhenFocused) {
  field->setText("25");
  field->setSelectAllOnFocus(true);
  field->setFocus(Qt::TabFocusReason);
  // Polled, because the selection may be made only after setFocus has returned.
  EXPECT_TRUE(QTest::qWaitFor([&] { return field->selectedText() == "25"; }));
  QTest::keyClicks(field, "9");
  EXPECT_EQ(field->text(), "9");
}

}  // namespace
}  // namespace kestrow::platform
