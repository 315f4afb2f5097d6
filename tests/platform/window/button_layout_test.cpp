/*
 * Checks that GNOME's button string and KDE's two letter strings turn into the same kind of left
 * and right button lists, and which list applies when there is no setting. Both parsers run over
 * tables of input and expected layout.
 */
#include "platform/window/button_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kestrow::platform {
namespace {

constexpr auto minimize = WindowButton::minimize;
constexpr auto maximize = WindowButton::maximize;
constexpr auto close = WindowButton::close;

TEST(ButtonLayout, GnomeLayoutsReadAsTheWindowManagerReadsThem) {
  struct Case {
    const char* text;
    std::optional<ButtonLayout> layout;
  };
  const std::vector<Case> cases = {
      {"appmenu:minimize,maximize,close", ButtonLayout{{}, {minimize, maximize, close}}},
      {"close,minimize,maximize:", ButtonLayout{{close, minimize, maximize}, {}}},
      {"close:appmenu", ButtonLayout{{close}, {}}},
      {"icon:close", ButtonLayout{{}, {close}}},
      {" minimize , spacer ,close : maximize ", ButtonLayout{{minimize, close}, {maximize}}},
      {"close:close,minimize", ButtonLayout{{close}, {minimize}}},
      {":", ButtonLayout{}},
      {"a:b:close", ButtonLayout{{}, {}}},
      {"minimize,maximize,close", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // An empty optional and an empty layout are different results: ":" gives a layout without
    // buttons, while text without a colon gives no layout.
    EXPECT_EQ(parseGnomeButtonLayout(QString::fromUtf8(c.text)), c.layout);
  }
}

TEST(ButtonLayout, KdeLettersReadAsKWinReadsThem) {
  struct Case {
    const char* left;
    const char* right;
    ButtonLayout layout;
  };
  // A repeated button keeps its first place: X on both sides gives close on the left only. Letters
  // such as M, S and H add no button.
  const std::vector<Case> cases = {
      {"MS", "HIAX", {{}, {minimize, maximize, close}}},
      {"XIA", "", {{close, minimize, maximize}, {}}},
      {"X", "X", {{close}, {}}},
      {"", "", {}},
      {"M_S", "BFLHN", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.left) + "|" + c.right);
    EXPECT_EQ(parseKdeButtons(QString::fromUtf8(c.left), QString::fromUtf8(c.right)), c.layout);
  }
}

TEST(ButtonLayout, WithNoSettingTheButtonsSitTopRight) {
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  EXPECT_EQ(defaultButtonLayout(), (ButtonLayout{{}, {minimize, maximize, close}}));
}

}  // namespace
}  // namespace kestrow::platform
