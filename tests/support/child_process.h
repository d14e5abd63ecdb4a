// Runs a program as a user would: through pipes, or on a pseudo-terminal.
#ifndef DORVEL_DRIVER_TESTS_CHILD_PROCESS_H
#define DORVEL_DRIVER_TESTS_CHILD_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace dorvel_internal::e2e {

struct Finished {
  std::string out;  // standard output (on a terminal: everything the terminal shows)
  std::string err;  // standard error (empty on a terminal, where it is merged)
  int status = -1;  // exit status 0..255, or -1 when the program did not exit normally
};

// Runs the command with `input` on standard input, which is then closed.
Finished RunWithInput(const std::vector<std::string>& command, const std::string& input);

// The text with each CR LF folded to LF, as the Windows C runtime writes a
// newline on standard output.
std::string FoldCrLf(const std::string& text);

// A running program that the test talks to: it waits for text to appear on
// the program's output and types the next line only then.
class Conversation {
 public:
  enum class Channel { kPipes, kTerminal };
  Conversation(const std::vector<std::string>& command, Channel channel);
  ~Conversation();
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;

  // Reads output until `text` has appeared after what earlier waits took.
  // False when the output ends first, or after a long guard against a hang.
  bool WaitFor(const std::string& text);
  void Type(const std::string& text);
  // Ends the input, collects the rest of the output and the exit status.
  Finished Finish();

 private:
  bool ReadSome(int timeout_ms);

  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;  // standard output, or the terminal
  int err_from_child_ = -1;
  bool terminal_ = false;
  std::string out_;
  std::size_t seen_ = 0;  // end of the text matched by the last WaitFor
};

}  // namespace dorvel_internal::e2e

#endif  // DORVEL_DRIVER_TESTS_CHILD_PROCESS_H
