/*
 * Feeds word lists to parseCommandLine and checks that each yields either the exact Command or a
 * UsageError whose message contains the expected text. The cases sit in one table judged by one
 * loop, so a new form needs a new row and usually no new code. A second test covers isCommandLine,
 * which tells words meant for a command from options that Qt reads for the window.
 */
#include "remote/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <variant>
#include <vector>

namespace kestrow {
namespace {

using Kind = Command::Kind;

// Every form of the command line: what each asks for, and what is refused with a message that
// names the bad word (and, for minutes, the allowed range).
TEST(CommandLine, EveryFormReadsOrIsRefusedByName) {
  struct Case {
    QStringList words;
    std::optional<Command> command;
    // A row that expects a refusal has to set this, as the loop searches the message for it and
    // looks at its first character; for an accepted row it stays null and unread.
    const char* named = nullptr;  // in the refusal's message
  };
  // Limits are tested from both sides: start takes 1 and 720 but not 0 or 721, extend takes 1 and
  // 120 but not 0 or 121. The twenty-digit number exceeds a 64-bit integer and must be refused,
  // not wrapped into range. 29 February passes for 2024, a leap year, and fails for 2025. In the
  // last row the escape character comes back as '?', which keeps the control sequence out of the
  // message.
  const std::vector<Case> cases = {
      {{}, Command{}},
      {{"start"}, Command{.kind = Kind::start}},
      {{"start", "25"}, Command{.kind = Kind::start, .minutes = 25}},
      {{"start", "1"}, Command{.kind = Kind::start, .minutes = 1}},
      {{"start", "720", "--skip-breaks"}, Command{.kind = Kind::start, .minutes = 720, .skipBreaks = true}},
      {{"start", "--skip-breaks", "45"}, Command{.kind = Kind::start, .minutes = 45, .skipBreaks = true}},
      {{"start", "--skip-breaks"}, Command{.kind = Kind::start, .skipBreaks = true}},
      {{"pause"}, Command{.kind = Kind::pause}},
      {{"resume"}, Command{.kind = Kind::resume}},
      {{"toggle"}, Command{.kind = Kind::toggle}},
      {{"stop"}, Command{.kind = Kind::stop}},
      {{"skip"}, Command{.kind = Kind::skip}},
      {{"skip", "now"}, std::nullopt, "'now'"},
      {{"extend"}, Command{.kind = Kind::extend}},
      {{"extend", "1"}, Command{.kind = Kind::extend, .minutes = 1}},
      {{"extend", "120"}, Command{.kind = Kind::extend, .minutes = 120}},
      {{"extend", "0"}, std::nullopt, "1 to 120"},
      {{"extend", "121"}, std::nullopt, "'121'"},
      {{"extend", "-5"}, std::nullopt, "'-5'"},
      {{"extend", "2.5"}, std::nullopt, "'2.5'"},
      {{"extend", "five"}, std::nullopt, "'five'"},
      {{"extend", "99999999999999999999"}, std::nullopt, "1 to 120"},
      {{"extend", "5", "5"}, std::nullopt, "one MINUTES"},
      {{"extend", "--minutes"}, std::nullopt, "'--minutes'"},
      {{"status"}, Command{.kind = Kind::status}},
      {{"status", "--follow", "--json"}, Command{.kind = Kind::status, .json = true, .follow = true}},
      {{"status", "--wait", "--follow"}, Command{.kind = Kind::status, .follow = true, .wait = true}},
      {{"status", "--wait"}, std::nullopt, "'--follow'"},
      {{"status", "--json", "--wait"}, std::nullopt, "'--follow'"},
      {{"status", "--follow", "--wait", "--wait"}, std::nullopt, "'--wait'"},
      {{"history"}, Command{.kind = Kind::history}},
      {{"history", "--csv"}, Command{.kind = Kind::history}},
      {{"history", "--since", "2026-12-01", "--json"},
       Command{.kind = Kind::history, .json = true, .since = QDate(2026, 12, 1)}},
      {{"history", "--since", "2024-02-29"}, Command{.kind = Kind::history, .since = QDate(2024, 2, 29)}},
      {{"history", "--csv", "--json"}, std::nullopt, "'--json'"},
      {{"history", "--json", "--json"}, std::nullopt, "'--json'"},
      {{"history", "--since"}, std::nullopt, "YYYY-MM-DD"},
      {{"history", "--since", "2026-13-01"}, std::nullopt, "'2026-13-01'"},
      {{"history", "--since", "2025-02-29"}, std::nullopt, "'2025-02-29'"},
      {{"history", "--since", "2026-12-1"}, std::nullopt, "'2026-12-1'"},
      {{"history", "--since", "yesterday"}, std::nullopt, "'yesterday'"},
      {{"history", "--since", "2026-12-01", "--since", "2026-12-02"}, std::nullopt, "--since"},
      {{"history", "today"}, std::nullopt, "'today'"},
      {{"--help"}, Command{.kind = Kind::help}},
      {{"-h"}, Command{.kind = Kind::help}},
      {{"--version"}, Command{.kind = Kind::version}},
      {{"start", "0"}, std::nullopt, "'0'"},
      {{"start", "721"}, std::nullopt, "'721'"},
      {{"start", "-5"}, std::nullopt, "'-5'"},
      {{"start", "12.5"}, std::nullopt, "'12.5'"},
      {{"start", "abc"}, std::nullopt, "'abc'"},
      {{"start", "99999999999999999999"}, std::nullopt, "'99999999999999999999'"},
      {{"start", "+25"}, std::nullopt, "'+25'"},
      {{"start", "25", "30"}, std::nullopt, "'30'"},
      {{"start", "--skip-breaks", "--skip-breaks"}, std::nullopt, "--skip-breaks"},
      {{"start", "--fast"}, std::nullopt, "'--fast'"},
      {{"pause", "now"}, std::nullopt, "'now'"},
      {{"stop", "--force"}, std::nullopt, "'--force'"},
      {{"status", "--yaml"}, std::nullopt, "'--yaml'"},
      {{"status", "--json", "--json"}, std::nullopt, "'--json'"},
      {{"--help", "start"}, std::nullopt, "'start'"},
      {{"begin"}, std::nullopt, "'begin'"},
      {{"Start"}, std::nullopt, "'Start'"},
      {{"start", "\x1b[31m"}, std::nullopt, "'?[31m'"},
  };
  for (const auto& c : cases) {
    // The rows share the same assertions, so a failure needs the words to show its row.
    SCOPED_TRACE(c.words.join(' ').toStdString());
    const auto parsed = parseCommandLine(c.words);
    if (c.command) {
      // The message is fetched only when this check fails, and then the variant does hold a
      // UsageError. ASSERT ends the test there, since the std::get below would throw on the wrong
      // alternative.
      ASSERT_TRUE(std::holds_alternative<Command>(parsed))
          << std::get<UsageError>(parsed).message.toStdString();
      EXPECT_EQ(std::get<Command>(parsed), *c.command);
    } else {
      ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
      const QString message = std::get<UsageError>(parsed).message;
      EXPECT_TRUE(message.contains(QLatin1String(c.named))) << message.toStdString();
      // Bad MINUTES for start must also bring up the range or the one-value rule: "start 721"
      // names '721' and may satisfy this with 1 to 720, "start 25 30" with one MINUTES. Option
      // errors are left out: '--fast' by its dashes, the repeated --skip-breaks because its
      // expected text has no opening quote.
      if (c.words.size() > 1 && c.words[0] == QLatin1String("start") && QString(c.named).front() == u'\'' &&
          !QString(c.named).startsWith(QLatin1String("'--"))) {
        EXPECT_TRUE(message.contains(QLatin1String("1 to 720")) ||
                    message.contains(QLatin1String("one MINUTES")))
            << message.toStdString();
      }
    }
  }
}

// No words, or a Qt option with a good or bad value, means the window. An unknown word such as
// bogus still counts as a command line, so it can be refused by name, as begin is in the table
// above.
TEST(CommandLine, QtsOwnOptionsAreForTheWindow) {
  EXPECT_FALSE(isCommandLine({}));
  EXPECT_FALSE(isCommandLine({"-platform", "offscreen"}));
  EXPECT_FALSE(isCommandLine({"-platform", "nope"}));
  EXPECT_FALSE(isCommandLine({"-display", ":999"}));
  EXPECT_TRUE(isCommandLine({"status"}));
  EXPECT_TRUE(isCommandLine({"--help"}));
  EXPECT_TRUE(isCommandLine({"--version"}));
  EXPECT_TRUE(isCommandLine({"bogus"}));
}

}  // namespace
}  // namespace kestrow
