// The report EREDMENY.TXT: the score table, also on the screen, and the
// messages and running times of every task.
#pragma once

#include "tables.h"

namespace summary {

// Writes the report from the loaded tables and closes it; sums ScoreTotal
// task by task, stopping with 201 outside 0..65535.
void WriteReport(SummaryState& s);

// `total` + the score of task `task` (1-based), the step by which the report
// sums ScoreTotal: stops with 201 outside 0..65535.
uint16_t AddTaskScore(const SummaryState& s, uint16_t total, uint32_t task);

}  // namespace summary
