// summary: weighs every task's grade file into the report EREDMENY.TXT.
// Started in the directory of the grade files, with the directory of
// verseny.dat as parameter 1.
#include "contest.h"
#include "grades.h"
#include "report.h"
#include "textio/coprocessor.h"
#include "textio/runstop.h"

namespace {

// The whole state of the run, zero at start.
summary::SummaryState state;

}  // namespace

int main(int argc, char** argv) {
  textio::StartProgram(argc, argv);
  textio::CoprocessorStartTest();
  summary::LoadContest(state);
  summary::LoadGrades(state);
  summary::WriteReport(state);
  textio::EndProgram(0);
}
