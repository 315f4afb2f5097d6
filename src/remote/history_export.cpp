#include "remote/history_export.h"

#include <string>
#include <vector>

#include "features/history/data/repositories/history_repository_impl.h"
#include "features/history/domain/usecases/export_history.h"

namespace kestrow {

int exportHistory(const Command& command, const QString& path, std::FILE* out, std::FILE* err) {
  // Opened for reading only: the file is never made, brought up to date or otherwise written.
  HistoryRepositoryImpl history(path, HistoryDatabase::Access::readOnly);
  auto read = history.phasesSince(command.since);
  if (!read.ok()) {
    std::fprintf(err, "kestrow: cannot read the history: %s\n", read.problem().message.c_str());
    return exitStatus::failed;
  }
  if (history.holdsNothing()) {
    std::fprintf(err, "kestrow: there is no history yet: no phase has been kept in %s\n", qUtf8Printable(path));
  }
  const std::vector<PhaseRecord>& phases = read.value();
  // Written by length: a session id from a damaged file may hold a NUL, which must not end the text.
  const std::string text = command.json ? historyJson(phases) + '\n' : historyCsv(phases);
  std::fwrite(text.data(), 1, text.size(), out);
  return std::fflush(out) == 0 ? exitStatus::done : exitStatus::failed;
}

}  // namespace kestrow
