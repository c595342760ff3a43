#pragma once

// What `velkaro-log passes` prints: the passes, pairs and hole shots found in
// a track as CSV, for the test log and for spreadsheets. One header line,
// ',' between fields, '.' for decimals, times in ISO 8601 UTC:
//   kind,field1,field2,field3,field4,field5
//   pass,1,2026-06-14T10:00:25.2Z,2026-06-14T10:01:24.0Z,35.0,67.48
//   pass,2,2026-06-14T10:02:10.1Z,2026-06-14T10:03:07.4Z,215.0,62.47
//   pair,1,2,64.97,2.50
//   holeshot,2026-06-14T10:00:10.2Z,1.80,3.76
// A hole shot that never reached the "0 to" speed leaves its last field empty.

#include <string>

#include "velkaro/track/runs.h"

namespace velkaro::cli {

std::string PassesCsv(const track::Analysis& analysis);
// `decimals` places, rounded half away from zero by std::to_chars; never
// "-0.00".
std::string Decimal(double value, int decimals);

}  // namespace velkaro::cli
