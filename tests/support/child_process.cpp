#include "child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace dorvel_internal::e2e {
namespace {

// Only a guard against a program that hangs; no test measures time.
constexpr int kHangGuardMs = 30000;

std::vector<char*> Argv(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

void MakePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) {
    std::perror("pipe2");
    std::abort();
  }
}

pid_t SpawnWithPipes(const std::vector<std::string>& command, int* in, int* out, int* err) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  MakePipe(in_pipe);
  MakePipe(out_pipe);
  MakePipe(err_pipe);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  std::vector<char*> argv = Argv(command);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (failed != 0) {
    std::fprintf(stderr, "cannot start %s: error %d\n", argv[0], failed);
    std::abort();
  }
  *in = in_pipe[1];
  *out = out_pipe[0];
  *err = err_pipe[0];
  return pid;
}

int StatusOf(int raw) {
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

int WaitStatus(pid_t pid) {
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return StatusOf(raw);
}

// Appends what one read gives; false at end of output (on Linux a
// terminal whose other side has closed answers EIO).
bool ReadInto(int fd, std::string& text) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
  return n > 0 || (n < 0 && errno == EINTR);
}

// Reads what is already waiting in the descriptor, without blocking.
void Drain(int fd, std::string& text) {
  pollfd ready = {fd, POLLIN, 0};
  while (poll(&ready, 1, 0) > 0 && ReadInto(fd, text)) {
  }
}

// Feeds `input` (closing the descriptor once it is written, if `close_in`)
// and collects both outputs until the program has exited. The end of the
// program, not the end of its output, ends the run: a helper process that
// the program starts, such as the wine server, may keep the output pipes
// open long after.
int Collect(pid_t pid, int& in, const std::string& input, bool close_in, int out, int err,
            std::string& out_text, std::string& err_text) {
  constexpr int kSliceMs = 5;
  std::size_t written = 0;
  int raw = 0;
  for (int waited = 0; waited < kHangGuardMs; waited += kSliceMs) {
    if (in >= 0 && written == input.size() && close_in) {
      close(in);
      in = -1;
    }
    pollfd fds[3] = {
        {written < input.size() ? in : -1, POLLOUT, 0}, {out, POLLIN, 0}, {err, POLLIN, 0}};
    poll(fds, 3, kSliceMs);
    if (fds[0].revents != 0) {
      const ssize_t n = write(in, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0) written = input.size();  // the program stopped reading
    }
    if (fds[1].revents != 0) ReadInto(out, out_text);
    if (fds[2].revents != 0) ReadInto(err, err_text);
    const pid_t ended = waitpid(pid, &raw, WNOHANG);
    if (ended == pid) {
      if (out >= 0) Drain(out, out_text);
      if (err >= 0) Drain(err, err_text);
      return StatusOf(raw);
    }
  }
  std::fprintf(stderr, "the program did not end for a long time: stopped\n");
  kill(pid, SIGKILL);
  return WaitStatus(pid);
}

}  // namespace

Finished RunWithInput(const std::vector<std::string>& command, const std::string& input) {
  int in = -1, out = -1, err = -1;
  const pid_t pid = SpawnWithPipes(command, &in, &out, &err);
  Finished finished;
  finished.status = Collect(pid, in, input, true, out, err, finished.out, finished.err);
  for (int fd : {in, out, err}) {
    if (fd >= 0) close(fd);
  }
  return finished;
}

Conversation::Conversation(const std::vector<std::string>& command, Channel channel)
    : terminal_(channel == Channel::kTerminal) {
  if (!terminal_) {
    pid_ = SpawnWithPipes(command, &to_child_, &from_child_, &err_from_child_);
    return;
  }
  int master = -1;
  pid_ = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid_ < 0) {
    std::perror("forkpty");
    std::abort();
  }
  if (pid_ == 0) {
    std::vector<char*> argv = Argv(command);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  to_child_ = master;
  from_child_ = master;
}

Conversation::~Conversation() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    WaitStatus(pid_);
  }
  // On a terminal both directions share the one master descriptor.
  if (to_child_ >= 0 && to_child_ != from_child_) close(to_child_);
  if (from_child_ >= 0) close(from_child_);
  if (err_from_child_ >= 0) close(err_from_child_);
}

bool Conversation::ReadSome(int timeout_ms) {
  pollfd fd = {from_child_, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0) return false;
  return ReadInto(from_child_, out_);
}

bool Conversation::WaitFor(const std::string& text) {
  for (;;) {
    const std::size_t at = out_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    if (!ReadSome(kHangGuardMs)) return false;
  }
}

void Conversation::Type(const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(to_child_, text.data() + written, text.size() - written);
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

Finished Conversation::Finish() {
  Finished finished;
  if (terminal_) {
    // The program has read all five values and ends by itself; on a
    // terminal it is then its only writer, so the terminal's end (EIO)
    // comes with the program's end.
    while (ReadSome(kHangGuardMs)) {
    }
    finished.status = WaitStatus(pid_);
  } else {
    finished.status =
        Collect(pid_, to_child_, "", true, from_child_, err_from_child_, out_, finished.err);
  }
  finished.out = out_;
  pid_ = -1;
  return finished;
}

std::string FoldCrLf(const std::string& text) {
  std::string folded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    folded += text[i];
  }
  return folded;
}

}  // namespace dorvel_internal::e2e
