// The solved value table kept in the per-user cache directory, so that only the first run
// solves it. This is the advisor's only file access.
//
// File: a 48-byte header (magic, format version, byte-order mark, rules, number of values,
// the optimum in double precision, a 64-bit checksum of the values) and then the values as
// single-precision floats in slot order. It is written to a temporary file beside it and
// renamed over the old one, so a reader sees a whole old file or a whole new one, and two runs
// solving at once each write their own temporary file. A file that is missing, short, long,
// of another version or rules, or whose checksum fails, is solved again and rewritten.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "advisor/Solver.h"

namespace pentoro::advisor {

// ${XDG_CACHE_HOME:-$HOME/.cache}/pentoro/advisor-RULES.table, or "" without either variable.
std::string DefaultCachePath(Rules rules);

// The table in `path`, or nothing with the reason in `why`.
std::optional<ValueTable> LoadTable(const std::string& path, Rules rules, std::string& why);
// Writes `table` to `path` atomically (creating its directory); false with the reason.
bool SaveTable(const ValueTable& table, const std::string& path, std::string& error);

// The table from the cache, or solved (with every core) and written to the cache when it is
// missing or damaged. `note`, when given, says what happened ("" after a plain load).
// `solve` stands in for the solver (tests).
ValueTable LoadOrSolve(Rules rules, const std::string& path, std::string* note = nullptr,
                       const std::function<ValueTable()>& solve = {});
inline ValueTable LoadOrSolve(Rules rules, std::string* note = nullptr) {
  return LoadOrSolve(rules, DefaultCachePath(rules), note);
}

}  // namespace pentoro::advisor
