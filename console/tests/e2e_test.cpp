// End-to-end tests: the built program, run as a user runs it.
//
//   dorvel_e2e [gtest options] [--fold-crlf] -- COMMAND...
//
// COMMAND starts the program (the Linux dorvel, or wine with dorvel.exe).
// With --fold-crlf every CR LF of the program's output is read as LF: the
// Windows C runtime writes each newline of standard output as CR LF.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "e2e_cases.h"
#include "message_cases.h"

namespace dorvel_internal::e2e {
namespace {

std::vector<std::string> command;
bool fold_crlf = false;

Finished RunProgram(const std::string& input) {
  Finished finished = RunWithInput(command, input);
  if (fold_crlf) {
    finished.out = FoldCrLf(finished.out);
    finished.err = FoldCrLf(finished.err);
  }
  return finished;
}

// Exit statuses reach a parent process as their low 8 bits, on Linux and
// through wine alike: -2147483648 arrives as 0 and -2 as 254.
int LowByte(int status) {
  return status & 0xff;
}

class Transcript : public testing::TestWithParam<Case> {};

TEST_P(Transcript, GivesItsOutputMessageAndStatus) {
  const Case& c = GetParam();
  const Finished got = RunProgram(c.input);
  EXPECT_EQ(got.out, c.out);
  if (c.err_piece[0] == '\0') {
    EXPECT_EQ(got.err, "");
  } else {
    EXPECT_NE(got.err.find(c.err_piece), std::string::npos) << "stderr: " << got.err;
    EXPECT_TRUE(got.err.ends_with('\n')) << "stderr: " << got.err;
  }
  EXPECT_EQ(got.status, LowByte(c.status));
}

INSTANTIATE_TEST_SUITE_P(Cases, Transcript, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

class Message : public testing::TestWithParam<MessageCase> {};

TEST_P(Message, IsWrittenToStandardError) {
  const MessageCase& c = GetParam();
  EXPECT_EQ(RunProgram(c.input).err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Cases, Message, testing::ValuesIn(kMessageCases),
                         [](const testing::TestParamInfo<MessageCase>& info) {
                           return info.param.name;
                         });

// A count of circles is a real number: 2.5 is neither 2 nor 3, however it
// is written.
TEST(FractionalCount, ReachesTheSolverUnchanged) {
  auto with_count = [](const char* count) {
    const Finished got = RunProgram(std::string("0.95 ") + count + " 30 80 130\n");
    EXPECT_EQ(got.err, "");
    return got.out;
  };
  const std::string two_and_a_half = with_count("2.5");
  EXPECT_EQ(two_and_a_half, with_count("25e-1"));
  EXPECT_EQ(two_and_a_half, with_count("0x1.4p1"));
  EXPECT_NE(two_and_a_half, with_count("2"));
  EXPECT_NE(two_and_a_half, with_count("3"));
}

struct Step {
  const char* prompt;
  const char* typed;
};

constexpr Step kSteps[] = {
    {"input acc% (0~1):", "0.95\n"}, {"input number of circles:", "1000\n"},
    {"input MS300:", "30\n"},        {"input MS100:", "80\n"},
    {"input  MS50:", "130\n"},
};

// Types each number only once its prompt is on the screen: a prompt held
// back in a buffer makes the wait fail.
Finished TypeAfterEachPrompt(Conversation::Channel channel) {
  Conversation talk(command, channel);
  for (const Step& step : kSteps) {
    if (!talk.WaitFor(step.prompt)) {
      ADD_FAILURE() << "no prompt \"" << step.prompt << "\" before the input";
      break;
    }
    talk.Type(step.typed);
  }
  Finished finished = talk.Finish();
  if (channel == Conversation::Channel::kTerminal || fold_crlf) {
    finished.out = FoldCrLf(finished.out);
  }
  return finished;
}

TEST(Interactive, PipePromptsComeBeforeEachRead) {
  const Finished got = TypeAfterEachPrompt(Conversation::Channel::kPipes);
  EXPECT_EQ(got.out, ALL_PROMPTS TYPICAL_RESULT);
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
}

// On a terminal the typed numbers are echoed, each line ending where it was
// typed, and the terminal shows newlines as CR LF.
TEST(Terminal, PromptsComeBeforeEachRead) {
  const Finished got = TypeAfterEachPrompt(Conversation::Channel::kTerminal);
  EXPECT_EQ(got.out,
            "input acc% (0~1):0.95\ninput number of circles:1000\ninput MS300:30\n"
            "input MS100:80\ninput  MS50:130\n" TYPICAL_RESULT);
  EXPECT_EQ(got.status, 0);
}

TEST(Terminal, FiveNumbersOnOneLineGiveAllPromptsThenTheResult) {
  Conversation talk(command, Conversation::Channel::kTerminal);
  ASSERT_TRUE(talk.WaitFor("input acc% (0~1):"));
  talk.Type("0.95 1000 30 80 130\n");
  Finished got = talk.Finish();
  EXPECT_EQ(FoldCrLf(got.out),
            "input acc% (0~1):0.95 1000 30 80 130\n"
            "input number of circles:input MS300:input MS100:input  MS50:" TYPICAL_RESULT);
  EXPECT_EQ(got.status, 0);
}

}  // namespace
}  // namespace dorvel_internal::e2e

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--fold-crlf") == 0) {
      dorvel_internal::e2e::fold_crlf = true;
    } else {
      std::fprintf(stderr, "dorvel_e2e: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  for (++i; i < argc; ++i) dorvel_internal::e2e::command.push_back(argv[i]);
  if (dorvel_internal::e2e::command.empty()) {
    std::fprintf(stderr, "usage: dorvel_e2e [gtest options] [--fold-crlf] -- COMMAND...\n");
    return 2;
  }
  // A program that stops reading early must not end the test by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  return RUN_ALL_TESTS();
}
