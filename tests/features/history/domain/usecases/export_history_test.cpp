#include "features/history/domain/usecases/export_history.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace kestrow {
namespace {

constexpr std::int64_t second = 1'000'000;
const std::string header = "session_id,phase,planned_seconds,start,end,seconds_run,outcome,long_break,seconds_added,seconds_away,left_out,seconds_trimmed\n";

PhaseRecord record(std::string session, SessionPhaseType type, std::int64_t startSeconds,
                   std::int32_t startOffset, std::int64_t runSeconds, std::int32_t endOffset,
                   PhaseOutcome outcome) {
  const platform::DateTime start{startSeconds * second, false};
  return {std::move(session),
          type,
          type == SessionPhaseType::focus ? 1500 : 300,
          start,
          startOffset,
          start.add(std::chrono::seconds(runSeconds)),
          endOffset,
          runSeconds,
          outcome};
}

// A focus phase over the spring change in Berlin, ending on a clock an hour ahead of the one it
// started on, and a break cut short on the clock of New York.
std::vector<PhaseRecord> twoPhases() {
  return {
      record("a", SessionPhaseType::focus, 1'774'745'400, 3'600, 1'500, 7'200, PhaseOutcome::completed),
      record("b", SessionPhaseType::breakTime, 1'797'235'200, -18'000, 120, -18'000, PhaseOutcome::stopped)};
}

TEST(ExportHistory, CsvHasAHeaderAndOneLinePerPhaseEachOnItsOwnClock) {
  EXPECT_EQ(historyCsv({}), header);
  EXPECT_EQ(historyCsv(twoPhases()),
            header + "a,focus,1500,2026-03-29T01:50:00+01:00,2026-03-29T03:15:00+02:00,1500,completed,false,0,0,false,0\n" +
                "b,breakTime,300,2026-12-14T03:00:00-05:00,2026-12-14T03:02:00-05:00,120,stopped,false,0,0,false,0\n");
}

// Whatever a session id holds, it stays one field, and one a spreadsheet would run as a formula
// opens as text.
TEST(ExportHistory, CsvKeepsEachSessionIdOneFieldAndFormulasAsText) {
  struct Case {
    std::string session;
    std::string field;
  };
  const Case cases[] = {
      {"4f0c-9a", "4f0c-9a"},
      {"a=b+c", "a=b+c"},  // only a formula's first character is a sign of one
      {"=1+1", "'=1+1"},
      {"+1", "'+1"},
      {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"\rx", "\"'\rx\""},
      {"=1+1,\"x\"", "\"'=1+1,\"\"x\"\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.session);
    EXPECT_EQ(
        historyCsv({record(c.session, SessionPhaseType::focus, 0, 0, 60, 0, PhaseOutcome::replaced)}),
        header + c.field + ",focus,1500,1970-01-01T00:00:00+00:00,1970-01-01T00:01:00+00:00,60,replaced,false,0,0,false,0\n");
  }
}

// One line with no newline after it; a session id with quotes, a NUL or bytes that are not UTF-8
// (only a damaged file holds those) still gives valid JSON.
TEST(ExportHistory, JsonIsOneArrayOnOneLine) {
  EXPECT_EQ(historyJson({}), "[]");
  EXPECT_EQ(
      historyJson(twoPhases()),
      "[{\"sessionId\":\"a\",\"phase\":\"focus\",\"plannedSeconds\":1500,"
      "\"start\":\"2026-03-29T01:50:00+01:00\",\"end\":\"2026-03-29T03:15:00+02:00\",\"secondsRun\":1500,"
      "\"outcome\":\"completed\",\"longBreak\":false,\"secondsAdded\":0,\"secondsAway\":0,\"leftOut\":false,\"secondsTrimmed\":0},"
      "{\"sessionId\":\"b\",\"phase\":\"breakTime\",\"plannedSeconds\":300,"
      "\"start\":\"2026-12-14T03:00:00-05:00\",\"end\":\"2026-12-14T03:02:00-05:00\",\"secondsRun\":120,"
      "\"outcome\":\"stopped\",\"longBreak\":false,\"secondsAdded\":0,\"secondsAway\":0,\"leftOut\":false,\"secondsTrimmed\":0}]");

  const std::string odd = std::string("\"x\"\n") + '\0' + "\xff";
  const std::string json =
      historyJson({record(odd, SessionPhaseType::focus, 0, 0, 60, 0, PhaseOutcome::restored)});
  EXPECT_EQ(json.substr(0, json.find(",\"phase\"")), "[{\"sessionId\":\"\\\"x\\\"\\n\\u0000\xEF\xBF\xBD\"");
}

// The fields that came later follow the first ones, which read as they did: an old reader of the
// CSV's first seven columns, or of the JSON's first members, sees what it always saw.
TEST(ExportHistory, GivesLongBreaksAndExtensionsAfterTheFieldsItHadAndSkippedAsAnOutcome) {
  auto phases = twoPhases();
  PhaseRecord extended = record("c", SessionPhaseType::focus, 1'797'235'500, -18'000, 1'800, -18'000,
                                PhaseOutcome::completed);
  extended.secondsAdded = 300;
  PhaseRecord longBreak = record("c", SessionPhaseType::breakTime, 1'797'237'300, -18'000, 40, -18'000,
                                 PhaseOutcome::skipped);
  longBreak.longBreak = true;
  longBreak.plannedSeconds = 900;
  phases.push_back(extended);
  phases.push_back(longBreak);

  const std::string csv = historyCsv(phases);
  EXPECT_EQ(csv, header + "a,focus,1500,2026-03-29T01:50:00+01:00,2026-03-29T03:15:00+02:00,1500,completed,false,0,0,false,0\n" +
                     "b,breakTime,300,2026-12-14T03:00:00-05:00,2026-12-14T03:02:00-05:00,120,stopped,false,0,0,false,0\n" +
                     "c,focus,1500,2026-12-14T03:05:00-05:00,2026-12-14T03:35:00-05:00,1800,completed,false,300,0,false,0\n" +
                     "c,breakTime,900,2026-12-14T03:35:00-05:00,2026-12-14T03:35:40-05:00,40,skipped,true,0,0,false,0\n");
  // Cut after the seventh column, every line is what the export gave before these fields.
  std::string firstSeven;
  for (std::size_t from = 0; from < csv.size();) {
    const std::size_t end = csv.find('\n', from);
    std::string line = csv.substr(from, end - from);
    for (int cut = 0; cut < 5; ++cut) line.erase(line.rfind(','));
    firstSeven += line + '\n';
    from = end + 1;
  }
  EXPECT_EQ(firstSeven, "session_id,phase,planned_seconds,start,end,seconds_run,outcome\n"
                        "a,focus,1500,2026-03-29T01:50:00+01:00,2026-03-29T03:15:00+02:00,1500,completed\n"
                        "b,breakTime,300,2026-12-14T03:00:00-05:00,2026-12-14T03:02:00-05:00,120,stopped\n"
                        "c,focus,1500,2026-12-14T03:05:00-05:00,2026-12-14T03:35:00-05:00,1800,completed\n"
                        "c,breakTime,900,2026-12-14T03:35:00-05:00,2026-12-14T03:35:40-05:00,40,skipped\n");

  EXPECT_EQ(historyJson({extended, longBreak}),
            "[{\"sessionId\":\"c\",\"phase\":\"focus\",\"plannedSeconds\":1500,"
            "\"start\":\"2026-12-14T03:05:00-05:00\",\"end\":\"2026-12-14T03:35:00-05:00\",\"secondsRun\":1800,"
            "\"outcome\":\"completed\",\"longBreak\":false,\"secondsAdded\":300,\"secondsAway\":0,\"leftOut\":false,\"secondsTrimmed\":0},"
            "{\"sessionId\":\"c\",\"phase\":\"breakTime\",\"plannedSeconds\":900,"
            "\"start\":\"2026-12-14T03:35:00-05:00\",\"end\":\"2026-12-14T03:35:40-05:00\",\"secondsRun\":40,"
            "\"outcome\":\"skipped\",\"longBreak\":true,\"secondsAdded\":0,\"secondsAway\":0,\"leftOut\":false,\"secondsTrimmed\":0}]");
}

// The time away and what the person fixed follow every field the export had before, so a reader
// of those reads as it did; a phase left out or trimmed is still exported, marked.
TEST(ExportHistory, MarksTheTimeAwayAndThePhasesFixedAfterTheFieldsItHad) {
  struct Case {
    const char* name;
    std::int64_t away;
    bool leftOut;
    std::int64_t trimmed;
    std::string csvEnd;
    std::string jsonEnd;
  };
  const Case cases[] = {
      {"as the timer kept it", 0, false, 0, ",false,0,0,false,0\n",
       R"("secondsAdded":0,"secondsAway":0,"leftOut":false,"secondsTrimmed":0})"},
      {"paused 12 min while away", 720, false, 0, ",false,0,720,false,0\n",
       R"("secondsAdded":0,"secondsAway":720,"leftOut":false,"secondsTrimmed":0})"},
      {"left out", 0, true, 0, ",false,0,0,true,0\n",
       R"("secondsAdded":0,"secondsAway":0,"leftOut":true,"secondsTrimmed":0})"},
      {"trimmed to 20 min, and away", 60, false, 300, ",false,0,60,false,300\n",
       R"("secondsAdded":0,"secondsAway":60,"leftOut":false,"secondsTrimmed":300})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PhaseRecord phase = twoPhases().front();
    phase.secondsAway = c.away;
    phase.leftOut = c.leftOut;
    phase.secondsTrimmed = c.trimmed;
    const std::string csv = historyCsv({phase});
    EXPECT_EQ(csv, header + "a,focus,1500,2026-03-29T01:50:00+01:00,2026-03-29T03:15:00+02:00,1500,completed" +
                       c.csvEnd);
    const std::string json = historyJson({phase});
    EXPECT_EQ(json.substr(json.find("\"secondsAdded\"")), c.jsonEnd + "]");
  }
}

}  // namespace
}  // namespace kestrow
