// The dialogue run in this process on memory streams, where the runtime's
// fault injection reaches it: failures that a user cannot cause from the
// console, and repeated runs in one process.
#include "dialogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dorvel/runtime_testing.h"

namespace dorvel_internal::console {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

std::string ReadBack(std::FILE* stream) {
  std::rewind(stream);
  std::string text;
  for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
  std::fclose(stream);
  return text;
}

Outcome RunOn(const char* typed) {
  std::FILE* in = fmemopen(const_cast<char*>(typed), std::strlen(typed), "r");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Outcome run;
  run.status = RunDialogue(in, out, err);
  std::fclose(in);
  run.out = ReadBack(out);
  run.err = ReadBack(err);
  return run;
}

constexpr char kTypical[] = "0.95 1000 30 80 130";

// Each test runs in a process of its own (ctest runs them one by one), so
// the first RunDialogue of a test makes the program's context.
TEST(Dialogue, FailedInitialisationStopsBeforeTheSolveAndTheNextRunRecovers) {
  // A first run that stops at the first read makes the context and leaves
  // the solver module untouched.
  ASSERT_EQ(RunOn("").status, kExitUnreadableInput);
  // The next runtime allocation is the order tensor of Initialize_dorvel.
  RuntimeFailAllocation(1);
  const Outcome failed = RunOn(kTypical);
  RuntimeFailAllocation(0);
  EXPECT_EQ(failed.status, kExitNoSolver);
  EXPECT_EQ(failed.out,
            "input acc% (0~1):input number of circles:input MS300:input MS100:input  MS50:\n");
  EXPECT_EQ(
      failed.err,
      "dorvel: the solver could not be initialised: status 5 (there was not enough memory)\n");

  const Outcome next = RunOn(kTypical);
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(next.err, "");
  EXPECT_NE(next.out.find("\na:0.055840\ns:"), std::string::npos) << next.out;
}

// What the fuzz target relies on: one context for the whole process, and
// runs that leave nothing behind, so run after run gives the same answer.
TEST(Dialogue, RepeatedRunsShareOneContextAndLeaveNothingAllocated) {
  const Outcome first = RunOn(kTypical);
  const int64_t live_after_first = RuntimeLiveBlocks();
  for (int i = 0; i < 3; ++i) {
    const Outcome again = RunOn(kTypical);
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(RuntimeLiveBlocks(), live_after_first);
  }
}

TEST(Dialogue, AnOutputThatFailsIsReported) {
  std::FILE* in = fmemopen(const_cast<char*>(kTypical), sizeof kTypical - 1, "r");
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunDialogue(in, full, err), kExitOutputFailed);
  std::fclose(in);
  std::fclose(full);
  EXPECT_EQ(ReadBack(err), "dorvel: could not write the results to standard output\n");
}

}  // namespace
}  // namespace dorvel_internal::console
