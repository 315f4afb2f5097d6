/*
 * Checks the text readers for window button settings, GNOME's layout string and KDE's letters and
 * config file, against tables of literal inputs. Each table is walked by a loop that puts the row
 * in the trace, so a failure tells which input broke. Where a reader returns an optional, nothing
 * means that no setting was found, while an empty layout or empty string means that one was found
 * and names no button.
 */
#include "platform/desktop/button_layout.h"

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
  // The colon makes text a layout: ":" gives two empty sides, while the same names without a colon
  // give nothing. Unknown names such as appmenu and spacer are dropped and blanks are trimmed. A
  // button keeps the first place it is named in, so "close:close,minimize" leaves minimize alone
  // on the right.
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
    EXPECT_EQ(parseGnomeButtonLayout(QString::fromUtf8(c.text)), c.layout);
  }
}

TEST(ButtonLayout, KdeLettersReadAsKWinReadsThem) {
  struct Case {
    const char* left;
    const char* right;
    ButtonLayout layout;
  };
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

TEST(ButtonLayout, KdeConfigValuesReadFromTheirGroupOnly) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<QString> value;
  };
  // QString() equals any empty string, so the empty value row tells "set to nothing" from "not
  // set" but not null from empty.
  const std::vector<Case> cases = {
      {"set", "[org.kde.kdecoration2]\nButtonsOnLeft=XIA\n", QStringLiteral("XIA")},
      {"spaces and a locked entry", "[org.kde.kdecoration2]\n  ButtonsOnLeft[$i] = X \n",
       QStringLiteral("X")},
      {"empty value", "[org.kde.kdecoration2]\nButtonsOnLeft=\n", QString()},
      {"last one wins", "[org.kde.kdecoration2]\nButtonsOnLeft=A\nButtonsOnLeft=I", QStringLiteral("I")},
      {"carriage returns", "[org.kde.kdecoration2]\r\nButtonsOnLeft=X\r\n", QStringLiteral("X")},
      {"another group", "[Windows]\nButtonsOnLeft=X\n[org.kde.kdecoration2]\nTheme=Breeze\n", std::nullopt},
      {"the group ended", "[org.kde.kdecoration2]\n[Other]\nButtonsOnLeft=X\n", std::nullopt},
      {"a longer key", "[org.kde.kdecoration2]\nButtonsOnLeftX=X\n", std::nullopt},
      {"a comment", "[org.kde.kdecoration2]\n#ButtonsOnLeft=X\n", std::nullopt},
      {"a group with a suffix", "[org.kde.kdecoration2x]\nButtonsOnLeft=X\n", std::nullopt},
      {"no line feed, no equals", "[org.kde.kdecoration2]\nButtonsOnLeft", std::nullopt},
      {"not text", "\xff\xfe[\n=\n]\x80", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kdeConfigValue(QByteArrayView(c.text), "org.kde.kdecoration2", "ButtonsOnLeft"), c.value);
  }
}

TEST(ButtonLayout, WithNoSettingTheButtonsSitTopRight) {
  EXPECT_EQ(defaultButtonLayout(), (ButtonLayout{{}, {minimize, maximize, close}}));
}

}  // namespace
}  // namespace kestrow::platform
