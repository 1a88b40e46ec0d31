// stamp: one progress line with the test-case label (parameter 2) and the
// time of day. Always ends with exit code 0.
#include "progressline.h"
#include "textio/params.h"
#include "textio/runstop.h"

int main(int argc, char** argv) {
  textio::StartProgram(argc, argv);
  textio::String255 label = textio::ProgramParam(2);
  stamp::WriteProgressLine(textio::Output(), label, stamp::ReadTimeOfDay());
  textio::EndProgram(0);
}
