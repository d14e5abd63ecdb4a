// The table command run in the test process on files: every row comes back,
// in order, with the exact status and message of its fault, whatever the
// thread count and however the input is cut into stretches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "table_command.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string out;
  std::string err;
  int status;
};

class TableTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("dorvel-cli-table-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs the table on `input` (a file named `name`), writing to a file.
  Outcome Run(const std::string& input, TableOptions options = {},
              const std::string& name = "in.csv") {
    options.files = {Write(name, input)};
    return RunFiles(options);
  }
  Outcome RunFiles(TableOptions options) {
    options.output = (dir_ / "out.csv").string();
    std::FILE* err = std::tmpfile();
    Outcome outcome;
    outcome.status = RunTableCommand(options, stdout, err);
    std::rewind(err);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, err)) != 0) outcome.err.append(buffer, n);
    std::fclose(err);
    if (fs::exists(options.output)) outcome.out = Read(options.output);
    fs::remove(options.output);
    return outcome;
  }

  fs::path dir_;
};

constexpr const char* kHeader = "name,accuracy,circles,w300,w100,w50,x,deviation,status,message\n";

TEST_F(TableTest, EveryRowComesBackWithItsStatusAndMessage) {
  const std::string input =
      "name,accuracy,circles,w300,w100,w50\n"
      "typical,0.95,1000,30,80,130\n"
      "percent,95%,1000,30,80,130\n"
      "\"quoted, \"\"name\"\"\",\"0.95\",1000,30,80,130\n"
      "word,0.95,many,30,80,130\n"
      "empty field,0.95,1000,,80,130\n"
      "short,0.95,1000,30\n"
      "\n"
      "long,0.95,1000,30,80,130,extra\n"
      "below zero,-0.5,1000,30,80,130\n"
      "nan window,0.95,1000,30,80,nan\n"
      "\"multi\nline\",0.95,1000,30,80,130\n"
      "after it,0.95,1000,30,80,abc\n"
      "unclosed,0.95,1000,30,80,\"130\n";
  const Outcome got = Run(input);
  EXPECT_EQ(
      got.out,
      std::string(kHeader) +
          "typical,0.95,1000,30,80,130,0.055840,17.908436,0,\n"
          "percent,95%,1000,30,80,130,0.055840,17.908436,0,\n"
          "\"quoted, \"\"name\"\"\",\"0.95\",1000,30,80,130,0.055840,17.908436,0,\n"
          "word,0.95,many,30,80,130,,,30,\"line 5, column 3 (circles): not a number\"\n"
          "empty field,0.95,1000,,80,130,,,30,\"line 6, column 4 (w300): empty\"\n"
          "short,0.95,1000,30,,,,,30,\"line 7, column 5 (w100): missing\"\n"
          "\n"
          "long,0.95,1000,30,80,130,,,30,line 9: more fields than the header,extra\n"
          "below zero,-0.5,1000,30,80,130,,,21,\"no timing deviation, however large, brings the "
          "average score down to the target\"\n"
          "nan window,0.95,1000,30,80,nan,,,23,\"the computation gave no number: an input is not a "
          "number, the number of circles is not above 0, or the target lies out of reach\"\n"
          "\"multi\nline\",0.95,1000,30,80,130,0.055840,17.908436,0,\n"
          "after it,0.95,1000,30,80,abc,,,30,\"line 14, column 6 (w50): not a number\"\n"
          "unclosed,0.95,1000,30,80,\"130\",,,30,\"unclosed quote opened at line 15, column "
          "6\"\n");
  EXPECT_EQ(got.err, "dorvel-cli: 8 of 12 rows failed; 1 blank line copied as empty lines\n");
  EXPECT_EQ(got.status, 1);
}

TEST_F(TableTest, ColumnsByOtherNamesOrByPosition) {
  TableOptions named;
  named.columns = {"accuracy=Acc", "circles=Notes", "w300=OD300", "w100=OD100", "w50=OD50"};
  const Outcome by_name = Run("OD50,OD100,OD300,Notes, acc \n130,80,30,1000,0.95\n", named);
  EXPECT_EQ(by_name.out,
            "OD50,OD100,OD300,Notes, acc ,x,deviation,status,message\n"
            "130,80,30,1000,0.95,0.055840,17.908436,0,\n");
  EXPECT_EQ(by_name.status, 0);

  TableOptions positions;
  positions.no_header = true;
  positions.columns = {"accuracy=2", "circles=3", "w300=4", "w100=5", "w50=6"};
  positions.exact = true;
  const Outcome by_position = Run("a,0.95,1000,30,80,130\r\nb,0.95,1000,30,80,x", positions);
  EXPECT_EQ(by_position.out,
            "a,0.95,1000,30,80,130,0.05583960591663185,17.90843584198988,0,\r\n"
            "b,0.95,1000,30,80,x,,,30,\"line 2, column 6 (w50): not a number\"\r\n");
}

TEST_F(TableTest, TabsFoundFromTheHeaderAndTheByteOrderMarkKept) {
  const Outcome got =
      Run("\xEF\xBB\xBF"
          "accuracy\tcircles\tw300\tw100\tw50\n0.95\t1000\t30\t80\t130\n",
          {}, "plays.txt");
  EXPECT_EQ(got.out,
            "\xEF\xBB\xBF"
            "accuracy\tcircles\tw300\tw100\tw50\tx\tdeviation\tstatus\tmessage\n"
            "0.95\t1000\t30\t80\t130\t0.055840\t17.908436\t0\t\n");
}

// A generated table with quoted fields, line breaks inside them, faults and
// CR LF endings: the output is the same for every thread count and stretch
// size, and has every row in order.
TEST_F(TableTest, SameOutputForEveryThreadCountAndStretchSize) {
  std::string input = "id,accuracy,circles,w300,w100,w50\r\n";
  for (int i = 0; i < 3000; ++i) {
    const std::string id = i % 7 == 0 ? "\"row\r\n" + std::to_string(i) + "\"" : std::to_string(i);
    const std::string accuracy = i % 11 == 0 ? "bad" : "0." + std::to_string(80 + i % 19);
    input += id + "," + accuracy + "," + std::to_string(100 + i) + ",30,80,130\r\n";
  }
  TableOptions reference_options;
  reference_options.threads = 1;
  reference_options.stretch_bytes = 1 << 20;
  const Outcome reference = Run(input, reference_options);
  ASSERT_EQ(reference.status, 1);
  // One header and 3000 rows, each row's id in order.
  std::size_t position = 0;
  for (int i = -1; i < 3000; ++i) {
    const std::string id = i < 0        ? "id"
                           : i % 7 == 0 ? "\"row\r\n" + std::to_string(i) + "\""
                                        : std::to_string(i);
    ASSERT_EQ(reference.out.compare(position, id.size() + 1, id + ","), 0) << "row " << i;
    position = reference.out.find("\r\n", position + id.size());
    ASSERT_NE(position, std::string::npos);
    position += 2;
  }
  EXPECT_EQ(position, reference.out.size());

  for (const unsigned threads : {1u, 2u, 5u}) {
    for (const std::size_t stretch : {1u, 100u, 4096u}) {
      TableOptions options;
      options.threads = threads;
      options.stretch_bytes = stretch;
      const Outcome got = Run(input, options);
      EXPECT_EQ(got.out, reference.out) << threads << " threads, stretches of " << stretch;
      EXPECT_EQ(got.err, reference.err);
    }
  }
}

// A row is read whole only up to a limit, so that memory stays bounded; a
// longer one, which would have to be held whole, is skipped unread to the
// end of its line. Here the quote's own line is too long to keep, and so is
// the line after it.
TEST_F(TableTest, RowTooLongToReadGetsARowOfItsOwn) {
  TableOptions options;
  options.max_row_bytes = 100;
  options.stretch_bytes = 64;
  const std::string input = "accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\n\"" +
                            std::string(150000, 'x') + "\n" + std::string(150000, 'y') +
                            "\",1,2,3,4\n0.95,1000,30,80,130\n";
  const Outcome got = Run(input, options);
  EXPECT_EQ(got.out,
            "accuracy,circles,w300,w100,w50,x,deviation,status,message\n"
            "0.95,1000,30,80,130,0.055840,17.908436,0,\n"
            ",,,,,,,30,\"line 3: longer than 100 bytes, not read\"\n"
            ",,,,,,,30,\"line 4: longer than 100 bytes, not read\"\n"
            "0.95,1000,30,80,130,0.055840,17.908436,0,\n");
}

TEST_F(TableTest, SeveralFilesMakeOneTable) {
  TableOptions options;
  options.files = {Write("a.csv", "accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\n"),
                   Write("b.csv", "accuracy,circles,w300,w100,w50\r\n0.95,1000,30,80,zz\r\n")};
  const Outcome got = RunFiles(options);
  EXPECT_EQ(got.out,
            "accuracy,circles,w300,w100,w50,x,deviation,status,message\n"
            "0.95,1000,30,80,130,0.055840,17.908436,0,\n"
            "0.95,1000,30,80,zz,,,30,\"" +
                options.files[1] + ": line 2, column 5 (w50): not a number\"\n");

  options.files[1] = Write("c.csv", "circles,accuracy,w300,w100,w50\n1000,0.95,30,80,130\n");
  const Outcome mismatch = RunFiles(options);
  EXPECT_EQ(mismatch.err, "dorvel-cli: " + options.files[1] + ": its columns are not those of " +
                              options.files[0] + "\n");
  EXPECT_EQ(mismatch.status, 2);
  EXPECT_EQ(mismatch.out, "");
}

// -o replaces its file only when the run has finished; a failed read
// leaves the old file as it was, and no temporary file behind.
TEST_F(TableTest, OutputFileIsReplacedOnlyAtTheEnd) {
  const std::string target = Write("result.csv", "old\n");
  TableOptions options;
  options.output = target;
  options.files = {dir_.string()};  // a folder: it opens, but cannot be read
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunTableCommand(options, stdout, err), 3);
  std::fclose(err);
  EXPECT_EQ(Read(target), "old\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 1u);

  options.files = {Write("in.csv", "accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\n")};
  err = std::tmpfile();
  EXPECT_EQ(RunTableCommand(options, stdout, err), 0);
  std::fclose(err);
  EXPECT_EQ(Read(target), std::string("accuracy,circles,w300,w100,w50,x,deviation,status,message\n"
                                      "0.95,1000,30,80,130,0.055840,17.908436,0,\n"));
}

}  // namespace
}  // namespace cli
