// The built dorvel-cli as a user runs it: the happy path of each
// subcommand, the console program's digits, and every kind of bad
// invocation with its exact message and status.
//
//   cli_e2e [gtest options] [--fold-crlf] -- COMMAND...
//
// COMMAND starts the program (build/dorvel-cli, or wine with
// dorvel-cli.exe). Files are made in the current directory, under names of
// their own, so that both systems find them by the same relative path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "e2e_cases.h"

extern char** environ;

namespace {

std::vector<std::string> command;
bool fold_crlf = false;

// Runs the program with these arguments; text output is compared with
// CR LF folded, as the Windows C runtime writes a text stream's newlines.
dorvel_internal::e2e::Finished RunCli(const std::vector<std::string>& args,
                                      const std::string& input = "", bool fold = true) {
  std::vector<std::string> full = command;
  full.insert(full.end(), args.begin(), args.end());
  dorvel_internal::e2e::Finished finished = dorvel_internal::e2e::RunWithInput(full, input);
  if (fold_crlf && fold) finished.out = dorvel_internal::e2e::FoldCrLf(finished.out);
  if (fold_crlf) finished.err = dorvel_internal::e2e::FoldCrLf(finished.err);
  return finished;
}

void WriteFile(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(Solve, PrintsAsTheDialogueLabelsIt) {
  const dorvel_internal::e2e::Finished got = RunCli({"solve", "0.95", "1000", "30", "80", "130"});
  EXPECT_EQ(got.out, "a:0.055840\ns:17.908436\n");
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
  // A percentage is the same double as the fraction: the same digits even
  // in full.
  EXPECT_EQ(RunCli({"solve", "95%", "1000", "30", "80", "130", "--exact"}).out,
            RunCli({"solve", "0.95", "1000", "30", "80", "130", "--exact"}).out);
  EXPECT_EQ(RunCli({"solve", "0.95", "1000", "30", "80", "130", "--exact"}).out,
            "a:0.05583960591663185\ns:17.90843584198988\n");
}

TEST(Solve, JsonAndCsvForPrograms) {
  EXPECT_EQ(RunCli({"solve", "0.95", "1000", "30", "80", "130", "--format", "json"}).out,
            "{\"x\": 0.055840, \"deviation\": 17.908436, \"status\": 0}\n");
  EXPECT_EQ(RunCli({"solve", "0.95", "1000", "30", "80", "130", "--format", "csv", "--exact"}).out,
            "x,deviation,status,message\n0.05583960591663185,17.90843584198988,0,\n");
  const dorvel_internal::e2e::Finished failed =
      RunCli({"solve", "-0.5", "1000", "30", "80", "130", "--format", "json"});
  EXPECT_EQ(failed.out,
            "{\"x\": null, \"deviation\": null, \"status\": 21, \"message\": \"no timing "
            "deviation, however large, brings the average score down to the target\"}\n");
  EXPECT_EQ(failed.status, 1);
}

// The limit takes solve's inputs and formats; unlimited circles give the
// deviation that averages the target, a target of 0 every deviation.
TEST(Limit, TheUpperLimitAndItsEdges) {
  const struct {
    std::vector<std::string> args;
    const char* out;
    const char* err;
    int status;
  } cases[] = {
      {{"0.95", "1000", "30", "80", "130"}, "limit:18.055656\n", "", 0},
      {{"95%", "1000", "30", "80", "130", "--format", "json"},
       "{\"limit\": 18.055656, \"status\": 0}\n",
       "",
       0},
      {{"--counts", "950", "40", "5", "5", "30", "80", "130", "--format", "csv"},
       "limit,status,message\n16.665202,0,\n",
       "",
       0},
      {{"0.95", "inf", "30", "80", "130"}, "limit:16.849507\n", "", 0},
      {{"0", "1000", "30", "80", "130", "--format", "json"},
       "{\"limit\": null, \"status\": 0}\n",
       "",
       0},
      {{"0.95", "1000.5", "30", "80", "130"},
       "",
       "dorvel-cli: no limit: status 31 (the limit needs a whole number of circles (or unlimited "
       "circles for the average))\n",
       1},
      {{"95", "1000", "30", "80", "130"},
       "",
       "dorvel-cli: no limit: status 23 (the computation gave no number: an input is not a "
       "number, the number of circles is not above 0, or the target lies out of reach)\n"
       "dorvel-cli: the target accuracy is a fraction between 0 and 1: 95% is 0.95\n",
       1},
      {{"0,95", "1000", "30", "80", "130"},
       "",
       "dorvel-cli: ACCURACY: \"0,95\" is not a number: decimals take a point (0.95)\n",
       2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"limit"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const dorvel_internal::e2e::Finished got = RunCli(args);
    EXPECT_EQ(got.out, c.out) << args[1];
    EXPECT_EQ(got.err, c.err) << args[1];
    EXPECT_EQ(got.status, c.status) << args[1];
  }
}

// Counts give the very double of their accuracy typed in; the estimate
// prints in the solve's formats, an end that does not exist as inf (null
// in JSON).
TEST(Counts, SolveAndEstimate) {
  EXPECT_EQ(RunCli({"solve", "--counts", "950", "40", "5", "5", "30", "80", "130", "--exact"}).out,
            RunCli({"solve", "0.9641666666666666", "1000", "30", "80", "130", "--exact"}).out);
  const dorvel_internal::e2e::Finished got =
      RunCli({"estimate", "950", "40", "5", "5", "30", "80", "130"});
  EXPECT_EQ(got.out, "deviation:16.495334\nlow:15.343998\nhigh:17.751134\n");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(RunCli({"estimate", "950", "40", "5", "5", "30", "80", "130", "--count-misses",
                    "--format", "json"})
                .out,
            "{\"deviation\": 19.875191, \"low\": 18.618703, \"high\": 21.254511, \"status\": 0}\n");
  EXPECT_EQ(RunCli({"estimate", "1", "0", "0", "0", "30", "80", "130", "--format", "csv"}).out,
            "deviation,low,high,status,message\n0.000000,0.000000,inf,0,\n");
  EXPECT_EQ(RunCli({"estimate", "0", "0", "0", "5", "30", "80", "130", "--format", "json",
                    "--count-misses"})
                .out,
            "{\"deviation\": null, \"low\": 199.694850, \"high\": null, \"status\": 0}\n");
}

// --fit adds the core estimate and the fit check, and says in words what
// a failed check means; without it the answer is as it always was.
TEST(Counts, EstimateWithItsFitCheck) {
  const struct {
    std::vector<std::string> args;
    const char* out;
    const char* err;
  } cases[] = {
      {{"950", "40", "5", "5", "30", "80", "130"},
       "deviation:16.495334\nlow:15.343998\nhigh:17.751134\ncore:14.637047\ncore_low:13.502127\n"
       "core_high:15.863631\nfit_p:7.37753e-21\n",
       "dorvel-cli: the counts do not fit normal hit errors (p = 7.4e-21): a few hits far off: the "
       "bulk of the hits is timed at 14.64 ms; those few widen the overall figure to 16.50 ms\n"},
      // No 100s: the core estimate is 0 and only its upper end says something.
      {{"950", "0", "5", "0", "30", "80", "130"},
       "deviation:13.986315\nlow:12.866928\nhigh:15.191862\ncore:0.000000\ncore_low:0.000000\n"
       "core_high:10.269470\nfit_p:1.19812e-41\n",
       "dorvel-cli: the counts do not fit normal hit errors (p = 1.2e-41): a few hits far off: the "
       "bulk of the hits is timed at most 10.27 ms; those few widen the overall figure to 13.99 "
       "ms\n"},
      {{"960", "40", "0", "0", "30", "80", "130", "--format", "json"},
       "{\"deviation\": 14.607417, \"low\": 13.478252, \"high\": 15.826999, \"core\": 14.607436, "
       "\"core_low\": 13.478258, \"core_high\": 15.827074, \"fit_p\": 0.992572, \"status\": 0}\n",
       ""},
      {{"1000", "0", "0", "0", "30", "80", "130", "--format", "csv"},
       "deviation,low,high,core,core_low,core_high,fit_p,status,message\n"
       "0.000000,0.000000,10.213824,0.000000,0.000000,10.213824,nan,0,\n",
       ""},
      {{"0", "0", "5", "5", "30", "80", "130", "--format", "json"},
       "{\"deviation\": null, \"low\": 68.889674, \"high\": null, \"core\": null, \"core_low\": "
       "null, \"core_high\": null, \"fit_p\": null, \"status\": 0}\n",
       "dorvel-cli: no core estimate: the counts have no 300s or 100s\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"estimate", "--fit"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const dorvel_internal::e2e::Finished got = RunCli(args);
    EXPECT_EQ(got.out, c.out) << args[2];
    EXPECT_EQ(got.err, c.err) << args[2];
    EXPECT_EQ(got.status, 0) << args[2];
  }
}

// The inputs of the console program's cases give its digits, through
// solve and through table alike; its failed solves fail with its status.
TEST(ConsoleDigits, SolveAndTableGiveTheDialoguesNumbers) {
  std::string table = "accuracy,circles,w300,w100,w50\n";
  std::string expected_table = "accuracy,circles,w300,w100,w50,x,deviation,status,message\n";
  for (const dorvel_internal::e2e::Case& c : dorvel_internal::e2e::kCases) {
    const std::vector<std::string> numbers = Words(c.input);
    if (numbers.size() != 5 || std::strstr(c.err_piece, "could not read") != nullptr) continue;
    std::vector<std::string> args = {"solve"};
    args.insert(args.end(), numbers.begin(), numbers.end());
    const dorvel_internal::e2e::Finished got = RunCli(args);
    const std::string transcript = c.out;
    const std::string results = transcript.substr(transcript.find("\na:") + 1);
    // The console's fixed 10 of a target met at every deviation is status
    // 24 here, with no number.
    const char* failure = std::strstr(c.err_piece, "status ");
    std::string row = numbers[0];
    for (std::size_t i = 1; i < 5; ++i) row += "," + numbers[i];
    table += row + "\n";
    if (failure == nullptr) {
      EXPECT_EQ(got.out, results + "\n") << c.name;
      EXPECT_EQ(got.status, 0) << c.name;
      const std::size_t s = results.find("\ns:");
      expected_table +=
          row + "," + results.substr(2, s - 2) + "," + results.substr(s + 3) + ",0,\n";
    } else {
      const std::string status(failure + 7, std::strcspn(failure + 7, " )"));
      EXPECT_EQ(got.out, "") << c.name;
      EXPECT_NE(got.err.find("the solve failed: " + std::string(failure, 7) + status),
                std::string::npos)
          << c.name << ": " << got.err;
      EXPECT_EQ(got.status, 1) << c.name;
      expected_table += row + ",,," + status + ",";
      expected_table +=
          status == "21" ? "\"no timing deviation, however large, brings the average score down "
                           "to the target\"\n"
          : status == "24"
              ? "every deviation meets this target\n"
              : "\"the computation gave no number: an input is not a number, the "
                "number of circles is not above 0, or the target lies out of reach\"\n";
    }
  }
  const dorvel_internal::e2e::Finished got = RunCli({"table"}, table, false);
  EXPECT_EQ(got.out, expected_table);
  EXPECT_EQ(got.status, 1);
}

TEST(Table, FileToFileAndStandardStreams) {
  WriteFile("cli_e2e_plays.csv",
            "player,accuracy,circles,w300,w100,w50\r\n"
            "\"Ann, B.\",95.5%,1000,30,80,130\r\n"
            "Cy,0.9,500,30,80,x\r\n");
  const std::string expected =
      "player,accuracy,circles,w300,w100,w50,x,deviation,status,message\r\n"
      "\"Ann, B.\",95.5%,1000,30,80,130,0.057341,17.439472,0,\r\n"
      "Cy,0.9,500,30,80,x,,,30,\"line 3, column 6 (w50): not a number\"\r\n";
  WriteFile("cli_e2e_out.csv", "old");
  const dorvel_internal::e2e::Finished to_file =
      RunCli({"table", "cli_e2e_plays.csv", "-o", "cli_e2e_out.csv", "--threads", "2"});
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(to_file.err, "dorvel-cli: 1 of 2 rows failed\n");
  EXPECT_EQ(to_file.status, 1);
  EXPECT_EQ(ReadFile("cli_e2e_out.csv"), expected);
  // 95.5% of 1000 circles: the console program's digits for 0.955. The
  // table's bytes are written unchanged: CR LF stays CR LF.
  EXPECT_EQ(RunCli({"table", "-"}, ReadFile("cli_e2e_plays.csv"), false).out, expected);
}

// The table's reading options as a shell passes them: --columns takes one
// value per use (never the file after it), also as --columns=...; the
// separator by name.
TEST(Table, ReadingOptionsLeaveTheFileAlone) {
  WriteFile("cli_e2e_export.csv", "Acc;Notes;w300;w100;w50\n0,95;1000;30;80;130\n");
  const std::string expected =
      "Acc;Notes;w300;w100;w50;x;deviation;status;message\n0,95;1000;30;80;130;0,055840;17,908436;"
      "0;\n";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"table", "--columns", "accuracy=Acc,circles=Notes", "cli_e2e_export.csv"},
           {"table", "--columns", "accuracy=Acc", "--columns", "circles=Notes",
            "cli_e2e_export.csv", "--separator", ";"},
           {"table", "--columns=accuracy=Acc,circles=Notes", "cli_e2e_export.csv"}}) {
    const dorvel_internal::e2e::Finished got = RunCli(args);
    EXPECT_EQ(got.out, expected) << args[2];
    EXPECT_EQ(got.err, "") << args[2];
    EXPECT_EQ(got.status, 0) << args[2];
  }
  const dorvel_internal::e2e::Finished tab = RunCli({"table", "--separator", "tab"}, "a\tb\n");
  EXPECT_EQ(tab.status, 2);
}

TEST(Curve, CsvAndPicture) {
  // Evenly spaced from --from to --to; at the deviation that solve gives
  // for 95%, the model is at 95% (to the solver's tolerance).
  const dorvel_internal::e2e::Finished csv =
      RunCli({"curve", "1000", "30", "80", "130", "--from", "17.908436", "--to", "37.908436",
              "--points", "3"});
  EXPECT_EQ(csv.status, 0);
  ASSERT_EQ(csv.out.rfind("deviation,accuracy\n17.908436,0.9499", 0), 0u) << csv.out;
  EXPECT_NE(csv.out.find("\n27.908436,"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("\n37.908436,"), std::string::npos) << csv.out;

  // The picture marks the limit, with the console program's answer beside
  // it (the picture's geometry is plot/'s tests).
  std::remove("cli_e2e_curve.svg");
  const dorvel_internal::e2e::Finished svg = RunCli(
      {"curve", "1000", "30", "80", "130", "--accuracy", "95%", "--svg", "cli_e2e_curve.svg"});
  EXPECT_EQ(svg.out, "");
  EXPECT_EQ(svg.status, 0);
  const std::string picture = ReadFile("cli_e2e_curve.svg");
  EXPECT_EQ(picture.rfind("<?xml", 0), 0u);
  EXPECT_NE(picture.find(" ms for 95%, 99% confidence"), std::string::npos);
  EXPECT_NE(picture.find("x = 0.055840, 1/x = 17.908436 ms"), std::string::npos);
  EXPECT_NE(picture.find("id=\"plot-marker\""), std::string::npos);
}

// A target with no limit to mark says why in the picture and in the exit
// status, and draws no accuracy's line; one above 1 gets the hint as solve.
TEST(Curve, PictureFailuresSaid) {
  const struct {
    std::string target, says, hint;  // the picture's words and standard error's hint
  } failed[] = {
      {"95", "No figure for an accuracy of 9500%: status 23, ",
       "dorvel-cli: the target accuracy is a fraction between 0 and 1: 95% is 0.95\n"},
      {"0", "No figure for an accuracy of 0%: status 24, ", ""},
  };
  for (const auto& [target, says, hint] : failed) {
    const dorvel_internal::e2e::Finished run = RunCli(
        {"curve", "1000", "30", "80", "130", "--accuracy", target, "--svg", "cli_e2e_failed.svg"});
    EXPECT_EQ(run.status, 1) << target;
    EXPECT_TRUE(run.err.starts_with("dorvel-cli: no limit: status ")) << run.err;  // as limit says
    EXPECT_EQ(run.err.ends_with(hint), true) << run.err;
    EXPECT_EQ(run.err.find("is a fraction") == std::string::npos, hint.empty()) << run.err;
    const std::string svg = ReadFile("cli_e2e_failed.svg");
    EXPECT_NE(svg.find(says), std::string::npos) << svg;
    EXPECT_EQ(svg.find("id=\"plot-marker\""), std::string::npos) << target;
    EXPECT_EQ(svg.find("the accuracy, "), std::string::npos) << target;  // no accuracy's line
  }
}

// The names in the current folder, to see that a run left none behind.
std::string FolderNames() {
  std::string names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names += entry.path().filename().string() + "\n";
  }
  return names;
}

// True once the process has a file open in the current folder (the
// output, which has no name there yet).
bool HasOutputOpen(pid_t pid) {
  const std::string here = std::filesystem::current_path().string() + "/";
  std::error_code error;
  for (const auto& fd :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
    if (target.rfind(here, 0) == 0 && target.find(".csv") == std::string::npos) return true;
  }
  return false;
}

// A run ended by a signal mid-table, whether the program can catch it or
// not, leaves the old output file as it was and no other file behind. The
// input comes through a pipe that stays open, so the run is still going.
TEST(Table, KilledRunLeavesTheOldFileAndNoOther) {
  if (fold_crlf) GTEST_SKIP() << "a Linux signal to wine is not a Windows interrupt";
  for (const int signal_number : {SIGHUP, SIGINT, SIGTERM, SIGKILL}) {
    WriteFile("cli_e2e_kept.csv", "old\n");
    const std::string before = FolderNames();
    int in_pipe[2];
    ASSERT_EQ(pipe(in_pipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
    std::vector<std::string> words = command;
    for (const char* word : {"table", "-o", "cli_e2e_kept.csv"}) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid;
    ASSERT_EQ(posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in_pipe[0]);
    const std::string rows = "accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\n";
    ASSERT_EQ(write(in_pipe[1], rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));

    for (int i = 0; i < 500 && !HasOutputOpen(pid); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(HasOutputOpen(pid)) << "signal " << signal_number;
    kill(pid, signal_number);
    int raw = 0;
    waitpid(pid, &raw, 0);
    close(in_pipe[1]);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == signal_number) << signal_number;
    EXPECT_EQ(ReadFile("cli_e2e_kept.csv"), "old\n") << signal_number;
    EXPECT_EQ(FolderNames(), before) << signal_number;
  }
}

// -o reaches a file as the shell's `>` does: through a link, keeping the
// file's mode.
TEST(Table, OutputThroughALinkKeepsTheFilesMode) {
  if (fold_crlf) GTEST_SKIP() << "links and modes are the Linux build's";
  WriteFile("cli_e2e_private.csv", "old\n");
  chmod("cli_e2e_private.csv", 0600);
  std::remove("cli_e2e_link.csv");
  ASSERT_EQ(symlink("cli_e2e_private.csv", "cli_e2e_link.csv"), 0);
  const dorvel_internal::e2e::Finished got = RunCli(
      {"table", "-o", "cli_e2e_link.csv"}, "accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\n");
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(ReadFile("cli_e2e_private.csv"),
            "accuracy,circles,w300,w100,w50,x,deviation,status,message\n"
            "0.95,1000,30,80,130,0.055840,17.908436,0,\n");
  struct stat info;
  ASSERT_EQ(lstat("cli_e2e_link.csv", &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(stat("cli_e2e_private.csv", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Windows' null device is written straight through, never replaced by a
// file of that name.
TEST(Table, OutputToTheWindowsNullDevice) {
  if (!fold_crlf) GTEST_SKIP() << "NUL is a device only on Windows";
  const std::string before = FolderNames();
  const dorvel_internal::e2e::Finished got =
      RunCli({"table", "-o", "NUL"}, "accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\n");
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(FolderNames(), before);
}

struct BadInvocation {
  const char* name;
  std::vector<std::string> args;
  const char* input;
  const char* err;
  int status;
};

TEST(BadInvocation, ExactMessageAndStatus) {
  const BadInvocation cases[] = {
      {"MisspeltSubcommand",
       {"solv", "0.95", "1000", "30", "80", "130"},
       "",
       "dorvel-cli: unknown subcommand \"solv\": did you mean \"solve\"? (the subcommands: solve, "
       "limit, estimate, table, curve)\n",
       2},
      {"UnknownSubcommandShownEscaped",
       {"x\x1b[2J"},
       "",
       "dorvel-cli: unknown subcommand \"x\\x1b[2J\" (the subcommands: solve, limit, estimate, "
       "table, curve)\n",
       2},
      {"ParserMessageShownEscaped",
       {"solve", "0.95", "1000", "30", "80", "130", "--bogus\x01"},
       "",
       "dorvel-cli: The following argument was not expected: --bogus\\x01\n",
       2},
      {"CurveAccuracyAsPosition",
       {"curve", "0.95", "1000", "30", "80", "130"},
       "",
       "dorvel-cli: curve takes four numbers, CIRCLES W300 W100 W50; to mark a target, give it as "
       "--accuracy 0.95\n",
       2},
      {"CurveAccuracyAsLastPosition",
       {"curve", "1000", "30", "80", "130", "95%"},
       "",
       "dorvel-cli: curve takes four numbers, CIRCLES W300 W100 W50; to mark a target, give it as "
       "--accuracy 95%\n",
       2},
      {"CurvePercentageAsPosition",
       {"curve", "95", "1000", "30", "80", "130"},
       "",
       "dorvel-cli: curve takes four numbers, CIRCLES W300 W100 W50; to mark a target, give it as "
       "--accuracy 0.95\n",
       2},
      {"UnknownOption",
       {"solve", "0.95", "1000", "30", "80", "130", "--bogus"},
       "",
       "dorvel-cli: The following argument was not expected: --bogus\n",
       2},
      {"MissingArgument",
       {"solve", "0.95", "1000", "30", "80"},
       "",
       "dorvel-cli: W50 is required\n",
       2},
      {"NotANumber",
       {"solve", "0.95", "many", "30", "80", "130"},
       "",
       "dorvel-cli: CIRCLES: \"many\" is not a number\n",
       2},
      {"DecimalComma",
       {"solve", "0,95", "1000", "30", "80", "130"},
       "",
       "dorvel-cli: ACCURACY: \"0,95\" is not a number: decimals take a point (0.95)\n",
       2},
      {"DecimalCommaOfAPercentage",
       {"solve", "95,5", "1000", "30", "80", "130"},
       "",
       "dorvel-cli: ACCURACY: \"95,5\" is not a number: decimals take a point, and an accuracy "
       "is a fraction: 0.955 (or 95.5%)\n",
       2},
      {"ControlBytesShownEscaped",
       {"solve", "0.95", "1000\r", "3\x01", "80", "130"},
       "",
       "dorvel-cli: W300: \"3\\x01\" is not a number\n",
       2},
      {"TargetAsPercentage",
       {"solve", "95", "1000", "30", "80", "130"},
       "",
       "dorvel-cli: the solve failed: status 23 (the computation gave no number: an input is not "
       "a number, the number of circles is not above 0, or the target lies out of reach)\n"
       "dorvel-cli: the target accuracy is a fraction between 0 and 1: 95% is 0.95\n",
       1},
      {"UnknownFormat",
       {"solve", "0.95", "1000", "30", "80", "130", "--format", "xml"},
       "",
       "dorvel-cli: --format: \"xml\" is not one of: text json csv\n",
       2},
      {"FailedSolve",
       {"solve", "1.5", "1000", "10", "20", "30"},
       "",
       "dorvel-cli: the solve failed: status 22 (the search found no timing deviation that reaches "
       "the target: it lies above what these windows allow)\n"
       "dorvel-cli: the target accuracy is a fraction between 0 and 1: 1.5% is 0.015\n",
       1},
      {"CountsNotWhole",
       {"solve", "--counts", "950", "40.5", "5", "5", "30", "80", "130"},
       "",
       "dorvel-cli: the solve failed: status 25 (the judgement counts must be whole numbers of 0 "
       "or more)\n",
       1},
      {"CountsTooFew",
       {"solve", "--counts", "1", "2", "3"},
       "",
       "dorvel-cli: --counts: At least 7 required but received 3\n",
       2},
      {"CountsBesideAnAccuracy",
       {"solve", "0.95", "--counts", "950", "40", "5", "5", "30", "80", "130"},
       "",
       "dorvel-cli: --counts takes the place of ACCURACY CIRCLES W300 W100 W50\n",
       2},
      {"TableEstimateWithoutCounts",
       {"table", "--estimate"},
       "accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\n",
       "dorvel-cli: standard input: --estimate needs the columns n300, n100, n50 and nmiss (see "
       "--columns)\n",
       2},
      {"EstimateNotANumber",
       {"estimate", "950", "x", "5", "5", "30", "80", "130"},
       "",
       "dorvel-cli: N100: \"x\" is not a number\n",
       2},
      {"EstimateWithoutHits",
       {"estimate", "0", "0", "0", "5", "30", "80", "130"},
       "",
       "dorvel-cli: no estimate: status 28 (there are no hits to estimate the timing deviation "
       "from (counting the misses gives a lower end))\n",
       1},
      {"EstimateWindowsOutOfOrder",
       {"estimate", "950", "40", "5", "5", "130", "80", "30"},
       "",
       "dorvel-cli: no estimate: status 29 (the windows must be in order: 0 <= MS300 <= MS100 <= "
       "MS50, finite and MS50 above 0 for an estimate, which counts no judgement in a band of zero "
       "width)\n",
       1},
      {"ZeroThreads",
       {"table", "--threads", "0"},
       "",
       "dorvel-cli: --threads: Value 0 not in range 1 to 1024\n",
       2},
      {"BadColumnMapping",
       {"table", "--columns", "speed=Acc"},
       "",
       "dorvel-cli: --columns: \"speed=Acc\" is not INPUT=COLUMN with INPUT one of accuracy, "
       "circles, w300, w100, w50, n300, n100, n50, nmiss\n",
       2},
      {"HeaderWithoutInput",
       {"table"},
       "accuracy,circles,w300,w100\n",
       "dorvel-cli: standard input: the header has no column \"w50\" (it has \"accuracy\", "
       "\"circles\", \"w300\", \"w100\"; see --columns and --no-header)\n",
       2},
      {"EmptyInput",
       {"table"},
       "",
       "dorvel-cli: standard input: empty, so there is no header\n",
       3},
      {"StandardInputTwice",
       {"table", "-", "-"},
       "",
       "dorvel-cli: standard input (-) can be read only once\n",
       2},
      {"NoSuchFile",
       {"table", "cli_e2e_no_such_file.csv"},
       "",
       "dorvel-cli: cli_e2e_no_such_file.csv: cannot be opened: no such file\n",
       3},
      // DEL, as Windows refuses the bytes below 32 in a file name.
      {"InputNameShownEscaped",
       {"table", "cli_e2e_no\x7fsuch.csv"},
       "",
       "dorvel-cli: cli_e2e_no\\x7fsuch.csv: cannot be opened: no such file\n",
       3},
      {"HeaderNameShownEscaped",
       {"table"},
       "acc\x1b[2J,circles,w300,w100,w50\n",
       "dorvel-cli: standard input: the header has no column \"accuracy\" (it has "
       "\"acc\\x1b[2J\", \"circles\", \"w300\", \"w100\", \"w50\"; see --columns and "
       "--no-header)\n",
       2},
      {"FolderAsInput", {"table", "."}, "", "dorvel-cli: .: cannot be opened: is a folder\n", 3},
      {"OutputFolderMissing",
       {"table", "-o", "cli_e2e_no_such_dir/out.csv"},
       "a\n",
       "dorvel-cli: standard input: the header has no columns \"accuracy\", \"circles\", "
       "\"w300\", \"w100\", \"w50\" (it has \"a\"; see --columns and --no-header)\n",
       2},
      {"OutputNotWritable",
       {"table", "--no-header", "-o", "cli_e2e_no_such_dir/out.csv"},
       "0.95,1000,30,80,130\n",
       "dorvel-cli: cli_e2e_no_such_dir/out.csv: cannot be written: No such file or directory\n",
       3},
      {"OutputIsAFolder",
       {"table", "--no-header", "-o", "."},
       "0.95,1000,30,80,130\n",
       "dorvel-cli: .: cannot be written: Is a directory\n",
       3},
      {"PictureIsAFolder",
       {"curve", "1000", "30", "80", "130", "--svg", "."},
       "",
       "dorvel-cli: .: cannot be written: Is a directory\n",
       3},
      {"PictureNameShownEscaped",
       {"curve", "1000", "30", "80", "130", "--svg", "cli_e2e_no_such_dir/\x1b[2Jc.svg"},
       "",
       "dorvel-cli: cli_e2e_no_such_dir/\\x1b[2Jc.svg: cannot be written: No such file or "
       "directory\n",
       3},
      {"OutputNameShownEscaped",
       {"table", "--no-header", "-o", "cli_e2e_no_such_dir/\x1b[2Jout.csv"},
       "0.95,1000,30,80,130\n",
       "dorvel-cli: cli_e2e_no_such_dir/\\x1b[2Jout.csv: cannot be written: No such file or "
       "directory\n",
       3},
      {"OutputNameEmpty",
       {"table", "-o", ""},
       "",
       "dorvel-cli: --output: an empty name is no file\n",
       2},
      {"PictureNameEmpty",
       {"curve", "1000", "30", "80", "130", "--svg", ""},
       "",
       "dorvel-cli: --svg: an empty name is no file\n",
       2},
      {"EmptyRange",
       {"curve", "1000", "30", "80", "130", "--from", "10", "--to", "5"},
       "",
       "dorvel-cli: the range needs 0 < --from < --to, both finite\n",
       2},
      {"TooFewPoints",
       {"curve", "1000", "30", "80", "130", "--points", "1"},
       "",
       "dorvel-cli: --points: between 2 and 1000000\n",
       2},
      {"PictureNotWritable",
       {"curve", "1000", "30", "80", "130", "--svg", "cli_e2e_no_such_dir/c.svg"},
       "",
       "dorvel-cli: cli_e2e_no_such_dir/c.svg: cannot be written: No such file or directory\n",
       3},
  };
  for (const BadInvocation& c : cases) {
    const dorvel_internal::e2e::Finished got = RunCli(c.args, c.input);
    EXPECT_EQ(got.err, c.err) << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
    EXPECT_EQ(got.out, "") << c.name;
  }
}

// CLI11 on Windows would take "/x" for an option; a file named from the
// root must reach the table as a file (here one that does not exist).
TEST(BadInvocation, AFileFromTheRootIsAFileOnEverySystem) {
  const dorvel_internal::e2e::Finished got = RunCli({"table", "/cli_e2e_no_such_file.csv"});
  EXPECT_EQ(got.status, 3) << got.err;
  EXPECT_NE(got.err.find("/cli_e2e_no_such_file.csv: cannot be opened"), std::string::npos)
      << got.err;
}

TEST(Help, NoArgumentsGiveTheUsageAsAnError) {
  const dorvel_internal::e2e::Finished got = RunCli({});
  EXPECT_NE(got.err.find("Usage: dorvel-cli [OPTIONS] SUBCOMMAND"), std::string::npos) << got.err;
  EXPECT_NE(got.err.find("solve"), std::string::npos);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.status, 2);
}

// Runs the program with standard output on `out_fd` (closed where it is
// -1) and no input; returns the exit status and what it wrote on standard
// error.
int RunWithOutputOn(const std::vector<std::string>& args, int out_fd, std::string* err) {
  std::vector<std::string> full = command;
  full.insert(full.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : full) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int err_pipe[2], in_pipe[2];
  if (pipe(err_pipe) != 0 || pipe(in_pipe) != 0) return -1;
  close(in_pipe[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  if (out_fd < 0) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  close(err_pipe[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(err_pipe[0], buffer, sizeof buffer)) > 0;) err->append(buffer, n);
  close(err_pipe[0]);
  int raw = 0;
  if (spawned != 0 || waitpid(pid, &raw, 0) != pid || !WIFEXITED(raw)) return -1;
  return WEXITSTATUS(raw);
}

// Every run that writes its whole output to standard output: the help and
// the version, and the answers of solve, estimate and curve.
const std::vector<std::vector<std::string>> kStandardOutputWriters = {
    {"--version"},
    {"--help"},
    {"solve", "--help"},
    {"curve", "--help"},
    {"solve", "0.95", "1000", "30", "80", "130"},
    {"limit", "0.95", "1000", "30", "80", "130"},
    {"estimate", "950", "40", "5", "5", "30", "80", "130"},
    {"curve", "1000", "30", "80", "130"}};

// A pipe whose reader is gone, with SIGPIPE ignored as a caller may leave
// it: the write fails with EPIPE, and the run must say so.
TEST(Help, AWriteThatFailsOnAClosedPipeFails) {
  for (const std::vector<std::string>& args : kStandardOutputWriters) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    close(out[0]);
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);  // inherited by the child
    std::string err;
    const int status = RunWithOutputOn(args, out[1], &err);
    sigaction(SIGPIPE, &old, nullptr);
    close(out[1]);
    if (fold_crlf) err = dorvel_internal::e2e::FoldCrLf(err);
    EXPECT_EQ(status, 3) << args[0];
    EXPECT_EQ(err, "dorvel-cli: could not write to standard output\n") << args[0];
  }
}

// Standard output closed by the caller: the input file, opened first,
// must not take its number and be written as "standard output".
TEST(Table, ClosedStandardOutputLeavesTheInputAlone) {
  if (fold_crlf) GTEST_SKIP() << "closed descriptors and /dev/stdout are the Linux build's";
  const std::string input = "accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\n";
  WriteFile("cli_e2e_closed_out.csv", input);
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"table", "cli_e2e_closed_out.csv"}, "dorvel-cli: could not write to standard output\n"},
      {{"table", "cli_e2e_closed_out.csv", "-o", "/dev/stdout"},
       "dorvel-cli: /dev/stdout: cannot be written: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(RunWithOutputOn(c.args, -1, &err), 3) << c.args.back();
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(ReadFile("cli_e2e_closed_out.csv"), input) << c.args.back();
  }
}

// A full device made in the test's own folder (a copy of the system's,
// never the system's own), which only root may make.
TEST(Help, AWriteThatFailsOnAFullDeviceFails) {
  char folder[] = "cli_e2e_full_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string device = std::string(folder) + "/full";
  if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
    rmdir(folder);
    GTEST_SKIP() << "mknod of a full device needs root: " << std::strerror(errno);
  }
  for (const std::vector<std::string>& args : kStandardOutputWriters) {
    const int out = open(device.c_str(), O_WRONLY);
    ASSERT_GE(out, 0);
    std::string err;
    const int status = RunWithOutputOn(args, out, &err);
    close(out);
    if (fold_crlf) err = dorvel_internal::e2e::FoldCrLf(err);
    EXPECT_EQ(status, 3) << args[0];
    EXPECT_EQ(err, "dorvel-cli: could not write to standard output\n") << args[0];
  }
  unlink(device.c_str());
  rmdir(folder);
}

TEST(Help, EachSubcommandAndVersion) {
  const dorvel_internal::e2e::Finished version = RunCli({"--version"});
  EXPECT_EQ(version.out, "dorvel-cli 1.2.0\n");
  EXPECT_EQ(version.status, 0);
  for (const char* subcommand : {"solve", "limit", "estimate", "table", "curve"}) {
    const dorvel_internal::e2e::Finished help = RunCli({subcommand, "--help"});
    EXPECT_NE(help.out.find(std::string("dorvel-cli ") + subcommand), std::string::npos)
        << help.out;
    EXPECT_EQ(help.status, 0);
    // Each option's value named in words, not as a parser's list ({,,;,tab,|}).
    EXPECT_EQ(help.out.find(":{"), std::string::npos) << help.out;
  }
  EXPECT_NE(RunCli({"table", "--help"}).out.find("--separator SEP "), std::string::npos);
  const dorvel_internal::e2e::Finished bad = RunCli({"table", "--separator", "x"});
  EXPECT_EQ(bad.err, "dorvel-cli: --separator: \"x\" is not one of: , ; tab |\n");
  EXPECT_EQ(bad.status, 2);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--fold-crlf") == 0) {
      fold_crlf = true;
    } else {
      std::fprintf(stderr, "cli_e2e: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  for (++i; i < argc; ++i) command.push_back(argv[i]);
  if (command.empty()) {
    std::fprintf(stderr, "usage: cli_e2e [gtest options] [--fold-crlf] -- COMMAND...\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
