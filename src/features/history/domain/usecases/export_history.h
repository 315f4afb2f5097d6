#pragma once

#include <string>
#include <vector>

#include "features/history/domain/entities/phase_record.h"

// The history written out as text for other programs: `kestrow history` prints it, and the history
// page saves the same CSV. Each phase's start and end are on its own clock, with the offset it
// kept. The fields that came later (whether a break was a long one, what the person extended the
// phase by) follow the first ones, so that a reader of the older ones reads on as it did.
namespace kestrow {

// A header line, then one line per phase in the order given, each ending in "\n". A session id a
// spreadsheet would take for a formula (=, +, -, @ first) gets a leading apostrophe, so that it
// opens as the text it is.
std::string historyCsv(const std::vector<PhaseRecord>& phases);

// One JSON array on one line, one object per phase in the order given, with no newline after it.
// Invalid UTF-8 in a session id (only a damaged file holds one) is replaced, never thrown over.
std::string historyJson(const std::vector<PhaseRecord>& phases);

}  // namespace kestrow
