// Streams a large generated table through the built program: every row
// comes out, in input order, and the program's peak memory stays far below
// the size of the input.
//
//   cli_stream_test ROWS MAX_RSS_MB -- COMMAND...
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; it is passed on so that the child runs in the
// test's own environment.
extern char** environ;

namespace {

// The rows cycle through these inputs; the id column before them counts.
constexpr const char* kInputs[] = {
    "0.95,1000,30,80,130", "\"0.9\",500,30,80,130", "97.5%,2000,16,40,70",
    "0.95,1000,30,80,x",   "0.95,1000,30,80,nan",
};
// An index into kInputs, the row whose w50 is "x"; it has to move with that entry if the list is
// reordered.
constexpr int kUnreadable = 3;  // its message names its line
constexpr int kKinds = sizeof kInputs / sizeof kInputs[0];

int Fail(const char* what) {
  std::fprintf(stderr, "FAIL: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: cli_stream_test ROWS MAX_RSS_MB -- COMMAND...\n");
    return 2;
  }
  const long long rows = std::atoll(argv[1]);
  const long max_rss_mb = std::atol(argv[2]);

  int in_pipe[2], out_pipe[2];
  // Close-on-exec keeps the pipes' original descriptors out of the child; the copies made by dup2
  // below stay open. A child that held the write end of its own input would never see that input
  // end.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return Fail("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  pid_t pid;
  if (posix_spawnp(&pid, argv[4], &actions, nullptr, argv + 4, environ) != 0) {
    return Fail("cannot start the program");
  }
  // The output ends only when its last writer closes, so the parent must not keep a copy of that
  // end.
  close(in_pipe[0]);
  close(out_pipe[1]);
  const int to_child = in_pipe[1];
  const int from_child = out_pipe[0];
  // A blocking write could wait on a child that is itself waiting for its full output pipe to be
  // read, and neither would move again.
  fcntl(to_child, F_SETFL, O_NONBLOCK);

  // Input is made as it is written, output checked as it is read: neither
  // is ever held whole, so the test's own memory stays small too.
  std::string pending_in = "id,accuracy,circles,w300,w100,w50\n";
  long long next_row = 0;
  std::uint64_t bytes_in = 0;
  std::string pending_out;
  long long next_line = -1;    // -1: the header
  std::string suffix[kKinds];  // each kind's added columns, from its first row
  bool ok = true;
  int open_in = to_child;

  // A wrong row clears `ok` but does not stop the reading, so the program can still finish and the
  // row count stays meaningful.
  auto check_line = [&](const std::string& line) {
    if (next_line < 0) {
      ok = ok && line == "id,accuracy,circles,w300,w100,w50,x,deviation,status,message";
    } else {
      // Row 7 is of kind 2, so its line must start with "7,97.5%,2000,16,40,70,": the input fields
      // come back unchanged, quotes included.
      const std::string start = std::to_string(next_line) + "," + kInputs[next_line % kKinds] + ",";
      if (line.compare(0, start.size(), start) != 0) {
        std::fprintf(stderr, "row %lld out of place: %s\n", next_line, line.c_str());
        ok = false;
      } else {
        std::string& expected = suffix[next_line % kKinds];
        if (next_line % kKinds == kUnreadable) {
          expected =
              ",,30,\"line " + std::to_string(next_line + 2) + ", column 6 (w50): not a number\"";
        } else if (next_line < kKinds) {
          // The first row of a kind sets the text that all later rows of that kind must repeat
          // exactly.
          expected = line.substr(start.size());
        }
        if (line.substr(start.size()) != expected) {
          std::fprintf(stderr, "row %lld changed: %s\n", next_line, line.c_str());
          ok = false;
        }
      }
    }
    ++next_line;
  };

  for (;;) {
    while (open_in >= 0 && pending_in.size() < 65536 && next_row < rows) {
      pending_in += std::to_string(next_row) + "," + kInputs[next_row % kKinds] + "\n";
      ++next_row;
    }
    // Closing the pipe is what tells the program that its input has ended. poll skips a negative
    // descriptor, so from here on only the output is watched.
    if (open_in >= 0 && pending_in.empty() && next_row == rows) {
      close(open_in);
      open_in = -1;
    }
    pollfd fds[2] = {{open_in, POLLOUT, 0}, {from_child, POLLIN, 0}};
    if (poll(fds, 2, 60000) <= 0) return Fail("no progress for a minute");
    if (fds[0].revents & (POLLOUT | POLLERR)) {
      const ssize_t n = write(open_in, pending_in.data(), pending_in.size());
      // A full pipe is no error; what was not taken stays in pending_in for the next round.
      if (n < 0 && errno != EAGAIN) return Fail("the program stopped reading");
      if (n > 0) {
        pending_in.erase(0, static_cast<std::size_t>(n));
        bytes_in += static_cast<std::uint64_t>(n);
      }
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      char buffer[65536];
      const ssize_t n = read(from_child, buffer, sizeof buffer);
      // A hangup can be reported while data is still waiting, so the loop ends on the read that
      // returns nothing, not on the hangup.
      if (n <= 0) break;
      pending_out.append(buffer, static_cast<std::size_t>(n));
      std::size_t start = 0;
      for (std::size_t end; (end = pending_out.find('\n', start)) != std::string::npos;
           start = end + 1) {
        check_line(pending_out.substr(start, end - start));
      }
      // Keeps the start of a row cut off by the read, to be completed by the next one.
      pending_out.erase(0, start);
    }
  }

  int raw = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, so the test's own memory does not count. Linux
  // gives ru_maxrss in kilobytes.
  while (wait4(pid, &raw, 0, &usage) < 0 && errno == EINTR) {
  }
  const long rss_mb = usage.ru_maxrss / 1024;
  std::printf("%lld rows, %.0f MB in; peak memory of the program %ld MB (bound %ld MB)\n", rows,
              static_cast<double>(bytes_in) / 1e6, rss_mb, max_rss_mb);
  if (!pending_out.empty()) return Fail("output ends inside a row");
  // Counting began at -1 and the header brought it to 0, so it now equals the number of data rows.
  if (next_line != rows) {
    std::fprintf(stderr, "FAIL: %lld rows came out of %lld\n", next_line, rows);
    return 1;
  }
  if (!ok) return Fail("rows out of order or changed");
  if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 1) return Fail("exit status not 1 (rows failed)");
  // The other checks only compare rows with each other; this one ties kind 0 to a known answer, so
  // a result that is wrong in every row alike still fails.
  if (suffix[0] != "0.055840,17.908436,0,") return Fail("the typical row's answer");
  if (rss_mb > max_rss_mb) return Fail("peak memory above the bound");
  return 0;
}
