/*
 * Derives the task's name and the checker's directory from the program's own path, looks up the
 * task in verseny.dat beside the checker, and tests that the contestant's program is present in
 * the current directory. FindTask has to run before CheckProgramFile, which builds the program's
 * file name from the task name. Both missing files end the run here, but only a missing program
 * leaves a grade file behind.
 */
#include "harness/startup.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "harness/contest_file.h"
#include "harness/messages.h"
#include "harness/results.h"
#include "textio/ioerror.h"
#include "textio/params.h"
#include "textio/recordfile.h"
#include "textio/runstop.h"
#include "textio/stopsites.h"
#include "textio/textfile.h"
#include "textio/write.h"

namespace harness {
namespace {

using enum textio::stops::StartupStep;

constexpr uint16_t kProgramRecordSize = 128;

}  // namespace

bool HasExtension(std::span<const uint8_t> name) {
  return name.size() >= 4 && name[name.size() - 4] == '.';
}

std::string CheckerFileName(std::string_view taskName) {
  std::string file(taskName);
  if (HasExtension({reinterpret_cast<const uint8_t*>(taskName.data()), taskName.size()}))
    file += ".exe";
  return file;
}

OwnPath SplitOwnPath(const textio::String255& path) {
  std::size_t nameStart = 0;
  for (std::size_t i = 0; i < path.len; ++i) {
    // Each slash moves the start past itself, so the last one decides; without a slash the start
    // stays 0 and the directory is empty.
    if (path.bytes[i] == '/') nameStart = i + 1;
  }
  OwnPath r;
  r.programDir.Assign(path.view().first(nameStart));
  auto name = path.view().subspan(nameStart);
  // A name of exactly four characters such as ".exe" passes the test and leaves an empty name.
  if (HasExtension(name)) name = name.first(name.size() - 4);
  r.ownName.Assign(name);
  r.ownName = textio::UpCase(r.ownName);
  return r;
}

void LoadTask(HarnessState& h) {
  FindTask(h);
  CheckProgramFile(h);
}

void FindTask(HarnessState& h) {
  OwnPath own = SplitOwnPath(textio::ProgramParam(0));
  h.programDir = own.programDir;
  h.taskName = own.ownName;

  textio::OpenRead(h.contestFile, textio::Join(h.programDir, textio::String255("verseny.dat")));
  if (textio::TakeIoError() != 0) {
    textio::WriteString(textio::Output(), kContestFileMissingLine);
    textio::WriteLineEnd(textio::Output());
    textio::CheckStep(Site(kNoContestFileLine));
    textio::EndProgram(1);
  }
  SearchContestFile(h, h.contestFile);
  textio::CloseText(h.contestFile);
  textio::CheckStep(Site(kCloseContestFile));
}

void CheckProgramFile(HarnessState& h) {
  // The name has no directory, so the program is looked for in the current directory, unlike
  // verseny.dat. The open serves as a test of presence; nothing is read.
  textio::OpenRecordFile(h.programFile, textio::Join(h.taskName, textio::String255(".exe")),
                         kProgramRecordSize);
  if (textio::TakeIoError() != 0) {
    // Stored directly: CurrentTest is not yet a test case.
    h.messages[0][0] = textio::String80(kNoProgramMessage);
    // FinishRun does not return, so the close below is reached only with the file open.
    FinishRun(h);
  }
  textio::CloseRecordFile(h.programFile);
  textio::CheckStep(Site(kCloseProgram));
  // NextTest adds 1 before it prepares, so 0 makes test case 1 the first, and tells it that there
  // are no earlier files to close.
  h.currentTest = 0;
}

}  // namespace harness
