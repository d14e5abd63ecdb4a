// The table command run in the test process on files: every row comes back,
// in order, with the exact status and message of its fault, whatever the
// thread count and however the input is cut into stretches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dorvel/dorvel.h"
#include "numbers.h"
#include "table_command.h"

namespace dorvel_internal::cli {
namespace {

namespace fs = std::filesystem;

// Runs the table command inside the test process on real files and compares its whole output,
// error text and exit status with literals, byte for byte. A test passes its input text to Run,
// which writes it to the fixture's folder and hands over to RunFiles; that sets the output path,
// captures the error stream and reads the result back. Expect does the same for one entry of a
// case list. The tests share no state beyond the folder, which is made before each test and
// removed after it.
struct Outcome {
  std::string out;
  std::string err;
  int status;
};

// An input, the options it is read with, and all that the run gives.
struct ExportCase {
  // Printed beside a mismatch, since all cases of a list run inside one test.
  const char* name;
  std::string input;
  // The file list and output path set here have no effect: Run and RunFiles replace both.
  TableOptions options;
  std::string out;
  std::string err;
  int status;
};

// The fixture gives each test an empty folder of its own and the helpers that write, run and
// compare. Tests that must keep the output file after a run call RunTableCommand directly instead.
class TableTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder. Tests
    // within one process reuse the name, which works because TearDown removes the folder before
    // the next SetUp.
    dir_ = fs::temp_directory_path() / ("dorvel-cli-table-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the text under the folder, replacing a file of the same name, and returns the full
  // path, which is also the form that error messages show.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    // Binary mode keeps CR, LF and NUL bytes as the test wrote them. The unnamed stream is
    // destroyed at the end of this statement, so the file is flushed and closed before its path is
    // handed to the command.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Returns the file's exact bytes. An empty file and one that cannot be opened both give an empty
  // string, so a caller that must tell them apart has to check for existence first, as RunFiles
  // does.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs the table on `input` (a file named `name`), writing to a file.
  Outcome Run(const std::string& input, TableOptions options = {},
              const std::string& name = "in.csv") {
    // The options are a copy, so a test can reuse its own object for several runs.
    options.files = {Write(name, input)};
    return RunFiles(options);
  }
  // Runs the files already listed in the options. The table goes to a file, not to the stdout
  // passed below, so that it can be read back in binary.
  Outcome RunFiles(TableOptions options) {
    options.output = (dir_ / "out.csv").string();
    // The command writes its messages to a C stream; an unnamed temporary file collects them and
    // disappears when closed.
    std::FILE* err = std::tmpfile();
    Outcome outcome;
    outcome.status = RunTableCommand(options, stdout, err);
    // A stream that was just written must be repositioned before it is read; this also goes back
    // to the first byte.
    std::rewind(err);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, err)) != 0) outcome.err.append(buffer, n);
    std::fclose(err);
    // A run that stops early may leave no output file; the outcome's text then stays empty, which
    // the tests of refused inputs rely on.
    if (fs::exists(options.output)) outcome.out = Read(options.output);
    // Without this, a second run in the same test that wrote nothing would seem to have produced
    // the first run's table.
    fs::remove(options.output);
    return outcome;
  }

  // Runs the case on its input and checks all it gives (the file's path
  // in messages shown as IN).
  void Expect(const ExportCase& c, const std::string& name = "in.csv") {
    Outcome got = Run(c.input, c.options, name);
    const std::string path = (dir_ / name).string();
    // Each pass searches from the start again; it ends because the replacement is shorter than the
    // path and cannot contain it. Row messages inside the table are not rewritten, only the error
    // text.
    for (std::size_t at; (at = got.err.find(path)) != std::string::npos;)
      got.err.replace(at, path.size(), "IN");
    EXPECT_EQ(got.out, c.out) << c.name;
    EXPECT_EQ(got.err, c.err) << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
  }

  // Holds the inputs, the output and whatever the command leaves behind, so counting its entries
  // shows stray files.
  fs::path dir_;
};

// The six input columns followed by the four that the command adds by default. Options for a bound
// or an estimate add more, so those tests spell out their own header.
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
  EXPECT_EQ(got.err, "dorvel-cli: 8 of 12 rows failed; 1 blank line copied as an empty line\n");
  EXPECT_EQ(got.status, 1);
}

TEST_F(TableTest, ColumnsByOtherNamesOrByPosition) {
  TableOptions named;
  // Names match without regard to letter case or surrounding spaces: "Acc" finds " acc ". The
  // header is still copied as it was written.
  named.columns = {"accuracy=Acc", "circles=Notes", "w300=OD300", "w100=OD100", "w50=OD50"};
  const Outcome by_name = Run("OD50,OD100,OD300,Notes, acc \n130,80,30,1000,0.95\n", named);
  EXPECT_EQ(by_name.out,
            "OD50,OD100,OD300,Notes, acc ,x,deviation,status,message\n"
            "130,80,30,1000,0.95,0.055840,17.908436,0,\n");
  EXPECT_EQ(by_name.status, 0);

  TableOptions positions;
  positions.no_header = true;
  // Positions count from 1. Field 1, the name, is assigned to nothing and is simply copied.
  positions.columns = {"accuracy=2", "circles=3", "w300=4", "w100=5", "w50=6"};
  positions.exact = true;
  // The last row has no line ending, yet comes out with the CR LF of the row before it. No header
  // is written, since the input had none.
  const Outcome by_position = Run("a,0.95,1000,30,80,130\r\nb,0.95,1000,30,80,x", positions);
  EXPECT_EQ(by_position.out,
            "a,0.95,1000,30,80,130,0.05583960591663185,17.90843584198988,0,\r\n"
            "b,0.95,1000,30,80,x,,,30,\"line 2, column 6 (w50): not a number\"\r\n");
}

// Two inputs on one column would answer from the wrong field with status
// 0 (0.015797 for w300=w50 where x is 0.055840): a usage error naming both.
TEST_F(TableTest, TwoInputsOnOneColumnAreAUsageError) {
  const std::string plain = "accuracy,circles,w300,w100,w50,Acc\n0.95,1000,30,80,130,0.9\n";
  const std::string counts = "n300,n100,n50,nmiss,w300,w100,w50\n950,40,5,5,30,80,130\n";
  const struct {
    std::string table;
    std::vector<std::string> columns;
    bool no_header;
    const char* says;  // after the file's name; "" where the columns are distinct
  } cases[] = {
      {plain,
       {"w300=w50"},
       false,
       "--columns: w300 and w50 would both be read from column \"w50\""},
      {plain,
       {"accuracy=Acc,circles=Acc"},
       false,
       "--columns: accuracy and circles would both be read from column \"Acc\""},
      {plain,
       {"circles=ACCURACY"},
       false,
       "--columns: accuracy and circles would both be read from column \"accuracy\""},
      {counts, {"n50=W50"}, false, "--columns: n50 and w50 would both be read from column \"w50\""},
      {plain, {"w100=5"}, true, "--columns: w100 and w50 would both be read from column 5"},
      // Accuracy and circles are not read beside counts: no clash.
      {counts, {"n300=n300", "w300=w300"}, false, ""},
      {"n300,n100,n50,nmiss,w300,w100,w50,accuracy\n950,40,5,5,30,80,130,x\n",
       {"nmiss=nmiss", "circles=accuracy"},
       false,
       ""},
  };
  for (const auto& c : cases) {
    TableOptions options;
    options.columns = c.columns;
    options.no_header = c.no_header;
    const Outcome got = Run(c.table, options);
    if (*c.says == '\0') {
      EXPECT_EQ(got.status, 0) << got.err;
      continue;
    }
    EXPECT_EQ(got.err, "dorvel-cli: " + (dir_ / "in.csv").string() + ": " + c.says + "\n");
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.out, "");
  }
}

// Judgement counts stand in for accuracy and circles: the same answer as
// their accuracy typed in; the estimate and the bound where asked for, and
// each row's status that of its first step that failed.
TEST_F(TableTest, JudgementCountsInPlaceOfAccuracyAndCircles) {
  TableOptions exact;
  exact.exact = true;
  const Outcome counts = Run("n300,n100,n50,nmiss,w300,w100,w50\n950,40,5,5,30,80,130\n", exact);
  const Outcome typed =
      Run("accuracy,circles,w300,w100,w50\n0.9641666666666666,1000,30,80,130\n", exact);
  // The added columns: after the seventh field, and after the fifth.
  const auto added = [](const std::string& out, int fields) {
    std::size_t at = out.find('\n');
    for (int i = 0; i < fields; ++i) at = out.find(',', at + 1);
    return out.substr(at);
  };
  EXPECT_EQ(added(counts.out, 7), added(typed.out, 5));
  EXPECT_EQ(added(typed.out, 5), ",0.0604804907279275,16.534257377284135,0,\n");

  TableOptions both;
  both.estimate = true;
  both.bound = true;
  const Outcome got =
      Run("player,N300,n100,n50,nmiss,w300,w100,w50\n"
          "Ann,950,40,5,5,30,80,130\n"
          "Bo,1000,0,0,0,30,80,130\n"
          "Cy,0,0,0,5,30,80,130\n"
          "Di,950,4.5,5,5,30,80,130\n"
          "Ed,950,40,5,5,130,80,30\n"
          "Fy,950,x,5,5,30,80,130\n",
          both);
  EXPECT_EQ(got.out,
            "player,N300,n100,n50,nmiss,w300,w100,w50,x,deviation,bound,estimate,low,high,status,"
            "message\n"
            "Ann,950,40,5,5,30,80,130,0.060480,16.534257,16.534226,16.495334,15.343998,17.751134,"
            "0,\n"
            "Bo,1000,0,0,0,30,80,130,0.095615,10.458649,10.458618,0.000000,0.000000,10.213824,0,\n"
            "Cy,0,0,0,5,30,80,130,,,,,,,24,every deviation meets this target\n"
            "Di,950,4.5,5,5,30,80,130,,,,,,,25,the judgement counts must be whole numbers of 0 or "
            "more\n"
            "Ed,950,40,5,5,130,80,30,,,,,,,29,\"the windows must be in order: 0 <= MS300 <= MS100 "
            "<= MS50, finite and MS50 above 0 for an estimate, which counts no judgement in a band "
            "of zero width\"\n"
            "Fy,950,x,5,5,30,80,130,,,,,,,30,\"line 7, column 3 (n100): not a number\"\n");
  EXPECT_EQ(got.status, 1);

  TableOptions by_position;
  by_position.no_header = true;
  by_position.estimate = true;
  by_position.count_misses = true;
  by_position.columns = {"nmiss=1,n300=2", "n100=3", "n50=4"};
  EXPECT_EQ(Run("5,950,40,5,30,80,130\n", by_position).out,
            "5,950,40,5,30,80,130,0.060480,16.534257,19.875191,18.618703,21.254511,0,\n");
}

// --limit and --fit as columns: the fit check's p in six significant
// digits (six decimals would read 0,000000), with the table's decimal
// comma; --fit needs the counts as --estimate does.
TEST_F(TableTest, TheLimitAndTheFitCheckAsColumns) {
  TableOptions both;
  both.limit = true;
  both.fit = true;
  EXPECT_EQ(
      Run("n300;n100;n50;nmiss;w300;w100;w50\n950;40;5;5;30;80;130\n0;0;0;5;30;80;130\n", both).out,
      "n300;n100;n50;nmiss;w300;w100;w50;x;deviation;limit;estimate;low;high;core;core_low;"
      "core_high;fit_p;status;message\n"
      "950;40;5;5;30;80;130;0,060480;16,534257;16,665202;16,495334;15,343998;17,751134;"
      "14,637047;13,502127;15,863631;7,37753e-21;0;\n"
      "0;0;0;5;30;80;130;;;inf;;;;;;;;24;every deviation meets this target\n");
  TableOptions limit;
  limit.limit = true;
  EXPECT_EQ(
      Run("accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\nx,1000,30,80,130\n", limit).out,
      "accuracy,circles,w300,w100,w50,x,deviation,limit,status,message\n"
      "0.95,1000,30,80,130,0.055840,17.908436,18.055656,0,\n"
      "x,1000,30,80,130,,,,30,\"line 3, column 1 (accuracy): not a number\"\n");
  TableOptions fit;
  fit.fit = true;
  const Outcome no_counts = Run("accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\n", fit);
  EXPECT_EQ(no_counts.err, "dorvel-cli: " + (dir_ / "in.csv").string() +
                               ": --fit needs the columns n300, n100, n50 and nmiss (see "
                               "--columns)\n");
  EXPECT_EQ(no_counts.status, 2);
}

TEST_F(TableTest, CountsColumnsThatAreMissingOrNotAsked) {
  // Three of the four count columns are enough for the table to be taken as a counts table: the
  // message names nmiss, not accuracy. The run stops before any row.
  const Outcome missing = Run("n300,n100,n50,w300,w100,w50\n950,40,5,30,80,130\n");
  EXPECT_EQ(missing.err,
            "dorvel-cli: " + (dir_ / "in.csv").string() +
                ": the header has no column \"nmiss\" (it has \"n300\", \"n100\", \"n50\", "
                "\"w300\", \"w100\", \"w50\"; see --columns and --no-header)\n");
  EXPECT_EQ(missing.status, 2);
  // Accuracy and circles suffice for a deviation but not for an estimate, so the request is
  // refused as a whole instead of failing row by row.
  TableOptions estimate;
  estimate.estimate = true;
  const Outcome no_counts = Run("accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\n", estimate);
  EXPECT_EQ(no_counts.err, "dorvel-cli: " + (dir_ / "in.csv").string() +
                               ": --estimate needs the columns n300, n100, n50 and nmiss (see "
                               "--columns)\n");
  EXPECT_EQ(no_counts.status, 2);
}

TEST_F(TableTest, TabsFoundFromTheHeaderAndTheByteOrderMarkKept) {
  // The mark is a literal of its own because a hex escape takes as many hex digits as follow:
  // joined to "accuracy", the letters "acc" would become part of the last escape. The data row
  // ends in a tab, which is the empty message field.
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
    // Every seventh id is quoted and contains a CR LF, so a stretch can begin inside a field and a
    // line end does not always end a row.
    const std::string id = i % 7 == 0 ? "\"row\r\n" + std::to_string(i) + "\"" : std::to_string(i);
    // Every eleventh row fails; the others run from 0.80 to 0.98, always two digits after the
    // point.
    const std::string accuracy = i % 11 == 0 ? "bad" : "0." + std::to_string(80 + i % 19);
    input += id + "," + accuracy + "," + std::to_string(100 + i) + ",30,80,130\r\n";
  }
  TableOptions reference_options;
  reference_options.threads = 1;
  // 1 MiB is more than the whole input, so the reference is read as one stretch by one thread.
  reference_options.stretch_bytes = 1 << 20;
  const Outcome reference = Run(input, reference_options);
  // The planted faults make 1 the right status; any other value means that the reference itself is
  // unusable.
  ASSERT_EQ(reference.status, 1);
  // One header and 3000 rows, each row's id in order.
  std::size_t position = 0;
  // Starts at -1 so that the header goes through the same check as the rows.
  for (int i = -1; i < 3000; ++i) {
    const std::string id = i < 0        ? "id"
                           : i % 7 == 0 ? "\"row\r\n" + std::to_string(i) + "\""
                                        : std::to_string(i);
    // The comma is compared too, otherwise row 1 would also accept the text of row 10.
    ASSERT_EQ(reference.out.compare(position, id.size() + 1, id + ","), 0) << "row " << i;
    // The search for the row's end starts behind the id, because a quoted id has a CR LF of its
    // own.
    position = reference.out.find("\r\n", position + id.size());
    ASSERT_NE(position, std::string::npos);
    position += 2;
  }
  // Nothing may follow the last row, such as a row written twice.
  EXPECT_EQ(position, reference.out.size());

  for (const unsigned threads : {1u, 2u, 5u}) {
    // Stretches of 1 byte put cuts inside quotes and between CR and LF; 4096 bytes hold many rows.
    // All nine combinations must also give the same count of failures.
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
  // Stretches smaller than the row limit, so even a row that is allowed may span several of them.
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
  // RunFiles is used because Run would replace the list with a single file. The header appears
  // once, the second file's CR LF becomes the first file's LF, and row messages start with the
  // path, since a line number alone would be ambiguous.
  options.files = {Write("a.csv", "accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\n"),
                   Write("b.csv", "accuracy,circles,w300,w100,w50\r\n0.95,1000,30,80,zz\r\n")};
  const Outcome got = RunFiles(options);
  EXPECT_EQ(got.out,
            "accuracy,circles,w300,w100,w50,x,deviation,status,message\n"
            "0.95,1000,30,80,130,0.055840,17.908436,0,\n"
            "0.95,1000,30,80,zz,,,30,\"" +
                options.files[1] + ": line 2, column 5 (w50): not a number\"\n");

  // The same names in another order are refused too: rows are copied field by field under one
  // header, so swapped columns would land under the wrong names. The first file's good row is not
  // written either.
  options.files[1] = Write("c.csv", "circles,accuracy,w300,w100,w50\n1000,0.95,30,80,130\n");
  const Outcome mismatch = RunFiles(options);
  EXPECT_EQ(mismatch.err, "dorvel-cli: " + options.files[1] + ": its columns are not those of " +
                              options.files[0] + "\n");
  EXPECT_EQ(mismatch.status, 2);
  EXPECT_EQ(mismatch.out, "");
}

// A later file is held to what the first one is held to: a header, and
// the first one's separator, which the message names.
TEST_F(TableTest, EachFileOfABatchIsReadAsOnItsOwn) {
  const std::string first = Write("a.csv", "accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\n");
  const struct {
    const char* name;
    const char* text;
    const char* says;  // after the later file's name
    int status;
  } cases[] = {
      {"semicolons.csv", "accuracy;circles;w300;w100;w50\n0,95;1000;30;80;130\n",
       ": its separator is ';' where FIRST's is ',': one table has one separator (read them one "
       "at a time)",
       2},
      {"empty.csv", "", ": empty, so there is no header", 3},
      {"blank.csv", "\n \t\r\n", ": only blank lines, so there is no header", 3},
  };
  for (const auto& c : cases) {
    TableOptions options;
    options.files = {first, Write(c.name, c.text)};
    const Outcome got = RunFiles(options);
    std::string says = c.says;
    if (const std::size_t at = says.find("FIRST"); at != std::string::npos) {
      says.replace(at, 5, first);
    }
    EXPECT_EQ(got.err, "dorvel-cli: " + options.files[1] + says + "\n") << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
    EXPECT_EQ(got.out, "") << c.name;
  }
}

// Excel's first line "sep=;" names the separator and is skipped; the
// lines are counted as the file has them.
TEST_F(TableTest, ExcelsSeparatorLineIsHonouredAndSkipped) {
  const Outcome got = Run(
      "sep=;\r\naccuracy;circles;w300;w100;w50\r\n0,95;1000;30;80;130\r\n0,95;1000;30;80;x\r\n");
  EXPECT_EQ(got.out,
            "accuracy;circles;w300;w100;w50;x;deviation;status;message\r\n"
            "0,95;1000;30;80;130;0,055840;17,908436;0;\r\n"
            "0,95;1000;30;80;x;;;30;line 4, column 5 (w50): not a number\r\n");
  const Outcome tabs =
      Run("\xEF\xBB\xBFsep=\t\naccuracy\tcircles\tw300\tw100\tw50\n0.95\t1000\t30\t80\t130\n");
  EXPECT_EQ(tabs.out,
            "\xEF\xBB\xBF"
            "accuracy\tcircles\tw300\tw100\tw50\tx\tdeviation\tstatus\tmessage\n"
            "0.95\t1000\t30\t80\t130\t0.055840\t17.908436\t0\t\n");
  // Not a separator line: "sep=;x", or a separator no table has, is the header.
  for (const char* header : {"sep=;x", "sep=:"}) {
    const Outcome other = Run(std::string(header) + "\n0.95,1000,30,80,130\n");
    EXPECT_EQ(other.status, 2) << header;
    EXPECT_NE(other.err.find("the header has no column"), std::string::npos) << other.err;
  }
}

// -o replaces its file only when the run has finished; a failed read
// leaves the old file as it was, and no temporary file behind.
TEST_F(TableTest, OutputFileIsReplacedOnlyAtTheEnd) {
  const std::string target = Write("result.csv", "old\n");
  // RunFiles would redirect the output and delete it afterwards, so both runs here go directly to
  // the command.
  TableOptions options;
  options.output = target;
  options.files = {dir_.string()};  // a folder: it opens, but cannot be read
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunTableCommand(options, stdout, err), 3);
  std::fclose(err);
  EXPECT_EQ(Read(target), "old\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  // The old result is the only entry; a leftover temporary file would make it 2. The count comes
  // before the next input is written into the same folder.
  EXPECT_EQ(files, 1u);

  options.files = {Write("in.csv", "accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130\n")};
  err = std::tmpfile();
  EXPECT_EQ(RunTableCommand(options, stdout, err), 0);
  std::fclose(err);
  EXPECT_EQ(Read(target), std::string("accuracy,circles,w300,w100,w50,x,deviation,status,message\n"
                                      "0.95,1000,30,80,130,0.055840,17.908436,0,\n"));
}

}  // namespace
}  // namespace dorvel_internal::cli

namespace dorvel_internal::cli {
namespace {

// UTF-16 that is no character still reads as U+FFFD, and is said with
// the line of the first: a lone high surrogate, then a lone low one.
TEST_F(TableTest, LoneSurrogatesInUtf16AreSaid) {
  const auto le = [](std::string_view ascii) {
    std::string bytes;
    for (const char c : ascii) bytes += std::string(1, c) + '\0';
    return bytes;
  };
  const std::string high("\x00\xD8", 2), low("\x00\xDC", 2);
  const std::string table = "\xFF\xFE" + le("player\taccuracy\tcircles\tw300\tw100\tw50\r\n") +
                            le("Ann\t0.95\t1000\t30\t80\t130\r\n") + high +
                            le("\t0.95\t1000\t30\t80\t130\r\nB") + low +
                            le("\t0.95\t1000\t30\t80\t130\r\n");
  const Outcome got = Run(table);
  const std::string answer = "0.95\t1000\t30\t80\t130\t0.055840\t17.908436\t0\t\r\n";
  EXPECT_EQ(got.out,
            "\xEF\xBB\xBFplayer\taccuracy\tcircles\tw300\tw100\tw50\tx\tdeviation\tstatus\t"
            "message\r\nAnn\t" +
                answer + "\xEF\xBF\xBD\t" + answer + "B\xEF\xBF\xBD\t" + answer);
  EXPECT_EQ(got.err, "dorvel-cli: " + (dir_ / "in.csv").string() +
                         ": 2 characters that are not UTF-16 (a lone surrogate or an odd last "
                         "byte) read as U+FFFD, the first on line 3\n");
  EXPECT_EQ(got.status, 0);
}

// What spreadsheets and databases write, each read as it stands.
TEST_F(TableTest, ReadsRealExports) {
  const std::string utf16 = [] {
    const std::string text =
        "player\taccuracy\tcircles\tw300\tw100\tw50\r\nZo\xC3\xAB\t0.95\t1000\t30\t80\t130\r\n";
    std::string bytes = "\xFF\xFE";
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\xC3') {  // ë, U+00EB
        bytes += std::string("\xEB\0", 2);
        ++i;
      } else {
        bytes += std::string(1, text[i]) + '\0';
      }
    }
    return bytes;
  }();
  TableOptions percent;
  percent.percent = true;
  TableOptions comma;
  comma.separator = ',';
  TableOptions point;
  point.decimal_point = true;
  TableOptions comma_marks;  // a counts table: every added number
  comma_marks.decimal_comma = comma_marks.bound = comma_marks.estimate = true;
  TableOptions tab_exact;
  tab_exact.decimal_comma = tab_exact.exact = true;
  const ExportCase cases[] = {
      {"semicolons, decimal commas and CR LF (a European spreadsheet)",
       "player;accuracy;circles;w300;w100;w50\r\nZo\xC3\xAB;0,95;1000;30;80;130\r\n"
       "Ann;\"0,9\";500;30;80;130\r\n",
       {},
       "player;accuracy;circles;w300;w100;w50;x;deviation;status;message\r\n"
       "Zo\xC3\xAB;0,95;1000;30;80;130;0,055840;17,908436;0;\r\n"
       "Ann;\"0,9\";500;30;80;130;0,043725;22,870242;0;\r\n",
       "",
       0},
      {"tabs, found without --tsv",
       "accuracy\tcircles\tw300\tw100\tw50\n0.95\t1000\t30\t80\t130\n",
       {},
       "accuracy\tcircles\tw300\tw100\tw50\tx\tdeviation\tstatus\tmessage\n"
       "0.95\t1000\t30\t80\t130\t0.055840\t17.908436\t0\t\n",
       "",
       0},
      {"UTF-16 LE with its mark (\"Unicode text\")",
       utf16,
       {},
       "\xEF\xBB\xBFplayer\taccuracy\tcircles\tw300\tw100\tw50\tx\tdeviation\tstatus\tmessage\r\n"
       "Zo\xC3\xAB\t0.95\t1000\t30\t80\t130\t0.055840\t17.908436\t0\t\r\n",
       "",
       0},
      {"a trailing separator on the data rows only",
       "accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130,\n0.95,1000,30,80,130,,\n",
       {},
       "accuracy,circles,w300,w100,w50,x,deviation,status,message\n"
       "0.95,1000,30,80,130,0.055840,17.908436,0,\n0.95,1000,30,80,130,0.055840,17.908436,0,\n",
       "",
       0},
      {"blank lines and lines of separators",
       "accuracy,circles,w300,w100,w50\n\n0.95,1000,30,80,130\n,,,,\n \t\n",
       {},
       "accuracy,circles,w300,w100,w50,x,deviation,status,message\n\n"
       "0.95,1000,30,80,130,0.055840,17.908436,0,\n\n\n",
       "dorvel-cli: 3 blank lines copied as empty lines\n",
       0},
      {"more fields than the header: kept after the added columns",
       "accuracy,circles,w300,w100,w50\n0.95,1000,30,80,130,a note,\"b, c\"\n",
       {},
       "accuracy,circles,w300,w100,w50,x,deviation,status,message\n"
       "0.95,1000,30,80,130,,,30,line 2: more fields than the header,a note,\"b, c\"\n",
       "dorvel-cli: 1 of 1 rows failed\n",
       1},
      {"percentages with --percent",
       "accuracy,circles,w300,w100,w50\n95,1000,30,80,130\n95%,1000,30,80,130\n", percent,
       "accuracy,circles,w300,w100,w50,x,deviation,status,message\n"
       "95,1000,30,80,130,0.055840,17.908436,0,\n95%,1000,30,80,130,0.055840,17.908436,0,\n",
       "", 0},
      {"percentages without it",
       "accuracy,circles,w300,w100,w50\n95.5,1000,30,80,130\n",
       {},
       "accuracy,circles,w300,w100,w50,x,deviation,status,message\n"
       "95.5,1000,30,80,130,,,30,\"line 2, column 1 (accuracy): 95.5 looks like a percentage: "
       "95.5% or --percent\"\n",
       "dorvel-cli: 1 of 1 rows failed\n",
       1},
      {"a decimal comma without --decimal-comma",
       "accuracy,circles,w300,w100,w50\n\"0,95\",1000,30,80,130\n",
       {},
       "accuracy,circles,w300,w100,w50,x,deviation,status,message\n"
       "\"0,95\",1000,30,80,130,,,30,\"line 2, column 1 (accuracy): not a number: decimals "
       "take a point (0.95), or --decimal-comma\"\n",
       "dorvel-cli: 1 of 1 rows failed\n",
       1},
      {"a percentage with a decimal comma: told the fraction that works",
       "accuracy,circles,w300,w100,w50\n\"95,5\",1000,30,80,130\n",
       {},
       "accuracy,circles,w300,w100,w50,x,deviation,status,message\n"
       "\"95,5\",1000,30,80,130,,,30,\"line 2, column 1 (accuracy): not a number: decimals "
       "take a point, and an accuracy is a fraction: 0.955 (or 95.5%), or --decimal-comma with "
       "--percent\"\n",
       "dorvel-cli: 1 of 1 rows failed\n",
       1},
      {"a French export: no-break spaces before the % and between thousands",
       "accuracy;circles;w300;w100;w50\n95,50\xC2\xA0%;1\xE2\x80\xAF"
       "000;30;80;130\n"
       "95,50 %;1 000;30;80;130\n",
       {},
       "accuracy;circles;w300;w100;w50;x;deviation;status;message\n"
       "95,50\xC2\xA0%;1\xE2\x80\xAF"
       "000;30;80;130;0,057341;17,439472;0;\n"
       "95,50 %;1 000;30;80;130;0,057341;17,439472;0;\n",
       "",
       0},
      {"a decimal point where semicolons mean decimal commas",
       "accuracy;circles;w300;w100;w50\n0.95;1000;30;80;130\n",
       {},
       "accuracy;circles;w300;w100;w50;x;deviation;status;message\n"
       "0.95;1000;30;80;130;;;30;line 2, column 1 (accuracy): not a number: decimals take a "
       "comma here (0,95), or --decimal-point\n",
       "dorvel-cli: 1 of 1 rows failed\n",
       1},
      {"a thousands point where semicolons mean decimal commas: never read as 1",
       "accuracy;circles;w300;w100;w50\n0,95;1.000;30;80;130\n",
       {},
       "accuracy;circles;w300;w100;w50;x;deviation;status;message\n"
       "0,95;1.000;30;80;130;;;30;line 2, column 2 (circles): not a number: thousands take no "
       "separator (1000), decimals take a comma here (1,000), or --decimal-point\n",
       "dorvel-cli: 1 of 1 rows failed\n",
       1},
      {"semicolons with decimal points, and --decimal-point",
       "accuracy;circles;w300;w100;w50\n0.95;1000;30;80;130\n1.000;1000;30;80;130\n", point,
       "accuracy;circles;w300;w100;w50;x;deviation;status;message\n"
       "0.95;1000;30;80;130;0.055840;17.908436;0;\n1.000;1000;30;80;130;0.095615;10.458649;0;\n",
       "", 0},
      {"a percentage without --percent, hinted with the table's decimal comma",
       "accuracy;circles;w300;w100;w50\n95,5;1000;30;80;130\n",
       {},
       "accuracy;circles;w300;w100;w50;x;deviation;status;message\n"
       "95,5;1000;30;80;130;;;30;line 2, column 1 (accuracy): 95,5 looks like a percentage: "
       "95,5% or --percent\n",
       "dorvel-cli: 1 of 1 rows failed\n",
       1},
      {"decimal commas between commas: the added numbers quoted, every one of them",
       "n300,n100,n50,nmiss,w300,w100,w50\n950,40,5,5,30,80,130\n", comma_marks,
       "n300,n100,n50,nmiss,w300,w100,w50,x,deviation,bound,estimate,low,high,status,message\n"
       "950,40,5,5,30,80,130,\"0,060480\",\"16,534257\",\"16,534226\",\"16,495334\","
       "\"15,343998\",\"17,751134\",0,\n",
       "", 0},
      {"decimal commas between tabs, --exact: the shortest digits, their point a comma",
       "accuracy\tcircles\tw300\tw100\tw50\n0,95\t1000\t30\t80\t130\n", tab_exact,
       "accuracy\tcircles\tw300\tw100\tw50\tx\tdeviation\tstatus\tmessage\n"
       "0,95\t1000\t30\t80\t130\t0,05583960591663185\t17,90843584198988\t0\t\n",
       "", 0},
      {"a table's own output read again: the added columns get new names",
       "accuracy,circles,w300,w100,w50,x,deviation,status,message\n"
       "0.95,1000,30,80,130,0.055840,17.908436,0,\n",
       {},
       "accuracy,circles,w300,w100,w50,x,deviation,status,message,dorvel_x,dorvel_deviation,"
       "dorvel_status,dorvel_message\n"
       "0.95,1000,30,80,130,0.055840,17.908436,0,,0.055840,17.908436,0,\n",
       "",
       0},
      {"the output read again twice: no two columns share a name",
       "accuracy,circles,w300,w100,w50,x,dorvel_x\n0.95,1000,30,80,130,1,2\n",
       {},
       "accuracy,circles,w300,w100,w50,x,dorvel_x,dorvel_dorvel_x,deviation,status,message\n"
       "0.95,1000,30,80,130,1,2,0.055840,17.908436,0,\n",
       "",
       0},
      {"a separator that is not the file's",
       "player;accuracy;circles;w300;w100;w50;a long comment column\n", comma, "",
       "dorvel-cli: IN: the header has one column \"player;accuracy;circles;w300;w100;w50;a "
       "\xE2\x80\xA6\": is the separator ';'? (--separator)\n",
       2},
  };
  for (const ExportCase& c : cases) Expect(c, "export.txt");
}

}  // namespace
}  // namespace dorvel_internal::cli

namespace dorvel_internal::cli {
namespace {

// What the command adds to a row with accuracy 0.95, 1000 circles and windows 30, 80 and 130 at
// six decimals. It leaves out the line ending, which differs between the tests.
constexpr const char* kSolved = ",0.055840,17.908436,0,";

// Old spreadsheets end lines with a lone CR: every row comes back, each
// with the input's own line ending.
TEST_F(TableTest, LoneCarriageReturnsEndRows) {
  const Outcome got =
      Run("name,accuracy,circles,w300,w100,w50\rA,0.95,1000,30,80,130\r\"B\rC\",0.95,1000,30,80,"
          "130\rD,0.95,1000,30,80,x\r");
  EXPECT_EQ(got.out,
            std::string("name,accuracy,circles,w300,w100,w50,x,deviation,status,message\r") +
                "A,0.95,1000,30,80,130" + kSolved + "\r\"B\rC\",0.95,1000,30,80,130" + kSolved +
                "\rD,0.95,1000,30,80,x,,,30,\"line 5, column 6 (w50): not a "
                "number\"\r");
  EXPECT_EQ(got.status, 1);
}

// A stray quote early in a large file costs its own line only: the 50,000
// rows after it come out, in order, with their line numbers.
TEST_F(TableTest, StrayQuoteCostsOnlyItsLine) {
  std::string input =
      "name,accuracy,circles,w300,w100,w50\nA,0.95,1000,30,80,130\nS,\"0.95,1000,30,80,130\n";
  // The open quote takes the rest of its line as one field, so S has two fields; four missing
  // columns, x and deviation follow as six empty ones.
  std::string expected = std::string(kHeader) + "A,0.95,1000,30,80,130" + kSolved +
                         "\nS,\"0.95,1000,30,80,130\",,,,,,,30,\"unclosed quote opened at line 3, "
                         "column 2\"\n";
  // Row i stands on line i + 4, after the header, A and S. Every thousandth row is faulty, which
  // checks that line numbers are still right far behind the quote.
  for (int i = 0; i < 50000; ++i) {
    const std::string row =
        "r" + std::to_string(i) + (i % 1000 == 999 ? ",0.95,1000,30,80,z" : ",0.95,1000,30,80,130");
    input += row + "\n";
    expected += row +
                (i % 1000 == 999
                     ? ",,,30,\"line " + std::to_string(i + 4) + ", column 6 (w50): not a number\""
                     : std::string(kSolved)) +
                "\n";
  }
  // Guards the size the test depends on: a smaller input would not show how a quote left open for
  // over a megabyte is handled.
  ASSERT_GT(input.size(), 1u << 20);
  for (const unsigned threads : {1u, 4u}) {
    TableOptions options;
    options.threads = threads;
    const Outcome got = Run(input, options);
    // Compared as a plain truth so that a mismatch does not print two texts of over a megabyte.
    // The 51 failures below are the 50 faulty rows and S.
    EXPECT_TRUE(got.out == expected) << threads << " threads";
    EXPECT_EQ(got.err, "dorvel-cli: 51 of 50002 rows failed\n");
  }
}

// The limit counts a row's bytes with its line ending (1 MiB and 100
// bytes): a 1 MiB name with its five numbers and CR LF is read; a longer
// row is not, whether it is the first row, one in the middle or the last
// without an ending; the rows around it come back.
TEST_F(TableTest, RowLimitIsExactAndTheSameForTheFirstRow) {
  const std::string name(1 << 20, 'n');
  const std::string read = name + ",0.95,1000,30,80,130\r\n";  // 1,048,598 bytes
  const std::string skipped = name + std::string(98, 'm') + ",0.95,1000,30,80,130";  // 1,048,694
  // The lengths are checked first because the limit of 1048676 lies between them: one row is 78
  // bytes below it, the other 18 above even without a line ending.
  ASSERT_EQ(read.size(), 1048598u);
  ASSERT_EQ(skipped.size(), 1048694u);
  const std::string row = "a,0.95,1000,30,80,130";
  // Eight empty fields, for six columns, x and deviation. N stands for the line number, and
  // at_line fills it in on a copy.
  const std::string too_long = ",,,,,,,,30,\"line N: longer than 1048676 bytes, not read\"\r\n";
  auto at_line = [&](int line) {
    std::string text = too_long;
    text.replace(text.find('N'), 1, std::to_string(line));
    return text;
  };
  TableOptions no_header;
  no_header.no_header = true;
  no_header.columns = {"accuracy=2,circles=3,w300=4,w100=5,w50=6"};
  const Outcome got =
      Run(skipped + "\r\n" + row + "\r\n" + read + skipped + "\r\n" + row + "\r\n" + skipped,
          no_header);
  EXPECT_TRUE(got.out == at_line(1) + row + kSolved + "\r\n" + name + ",0.95,1000,30,80,130" +
                             kSolved + "\r\n" + at_line(4) + row + kSolved + "\r\n" + at_line(6))
      << got.out.substr(0, 300);
  EXPECT_EQ(got.err, "dorvel-cli: 3 of 6 rows failed\n");
  EXPECT_EQ(got.status, 1);
}

// Blank lines, and with --no-header a row too long to read, say nothing of
// the table: the header or the first row is the first line after them
// (its separator and width too), and they come out before it.
TEST_F(TableTest, LinesBeforeTheFirstRowSayNothingOfTheTable) {
  TableOptions no_header;
  no_header.no_header = true;
  no_header.columns = {"accuracy=2,circles=3,w300=4,w100=5,w50=6"};
  const std::string unread = std::string(1 << 21, 'n') + ",0.95,1000,30,80,130,note\n";
  const ExportCase cases[] = {
      {"a sheet whose table starts lower down: empty rows before the header",
       "\xEF\xBB\xBF\r\n;;;;;\r\naccuracy;circles;w300;w100;w50\r\n0,95;1000;30;80;130\r\n",
       {},
       "\xEF\xBB\xBF\r\n\r\naccuracy;circles;w300;w100;w50;x;deviation;status;message\r\n"
       "0,95;1000;30;80;130;0,055840;17,908436;0;\r\n",
       "dorvel-cli: 2 blank lines copied as empty lines\n",
       0},
      {"only blank lines",
       "\n,,\n",
       {},
       "",
       "dorvel-cli: IN: only blank lines, so there is no header\n",
       3},
      {"--no-header, a blank first line", "\nA,0.95,1000,30,80,130,note\n", no_header,
       "\nA,0.95,1000,30,80,130,note,0.055840,17.908436,0,\n",
       "dorvel-cli: 1 blank line copied as an empty line\n", 0},
      {"--no-header, a first row too long to read", unread + "A,0.95,1000,30,80,130,note\n",
       no_header,
       ",,,,,,,,,30,\"line 1: longer than 1048676 bytes, not read\"\n"
       "A,0.95,1000,30,80,130,note,0.055840,17.908436,0,\n",
       "dorvel-cli: 1 of 2 rows failed\n", 1},
  };
  for (const ExportCase& c : cases) Expect(c);
}

// A group's row: its key's fields, then plays, circles and the rest, as
// written (with --exact).
std::string GroupLine(const std::string& out, const std::string& key) {
  const std::size_t at = out.find("\n" + key + ",");
  return at == std::string::npos ? "" : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// One row a group in order of first appearance; a group's estimate is
// that of all its plays pooled, the very double of one play of the summed
// counts where they share their windows; a row that cannot be read, or a
// play the estimate refuses, fails its group and no other.
TEST_F(TableTest, GroupsPoolTheirPlaysInOrderOfFirstAppearance) {
  TableOptions groups;
  groups.group_by = {"player", "Mods"};
  groups.exact = true;
  const Outcome got =
      Run("player,mods,n300,n100,n50,nmiss,w300,w100,w50\n"
          "Ann,HR,950,40,5,5,30,80,130\n"
          "Bo,,1000,0,0,0,30,80,130\n"
          "Ann,HR,950,40,5,5,30,80,130\n"
          "\"Cy, Jr\",HR,950,x,5,5,30,80,130\n"
          "Ann,,900,80,15,5,30,80,130\n"
          "Di,HR,950,4.5,5,5,30,80,130\n"
          "Cy,HR,950,40,5,5,30,80,130\n"
          "\n"
          "\"Cy, Jr\",HR,900,80,15,5,30,80,130\n",
          groups);
  double deviation, low, high;
  ASSERT_EQ(dorvel_estimate(1900, 80, 10, 10, 30, 80, 130, 0, &deviation, &low, &high), 0);
  std::string pooled;
  for (const double figure : {deviation, low, high}) {
    pooled += ',';
    AppendNumber(pooled, figure, true);
  }
  EXPECT_EQ(got.out,
            "player,mods,plays,circles,estimate,low,high,status,message\n"
            "Ann,HR,2,2000" +
                pooled + ",0,\n" + GroupLine(got.out, "Bo") + "\n" +
                "\"Cy, Jr\",HR,1,1000,,,,30,\"line 5, column 4 (n100): not a number\"\n" +
                GroupLine(got.out, "Ann,") + "\n" +
                "Di,HR,0,0,,,,25,the judgement counts must be whole numbers of 0 or more\n" +
                GroupLine(got.out, "Cy,HR") + "\n");
  EXPECT_TRUE(GroupLine(got.out, "Bo").starts_with("Bo,,1,1000,0,0,")) << got.out;
  EXPECT_EQ(got.err, "dorvel-cli: 2 of 6 groups failed; 1 blank line skipped\n");
  EXPECT_EQ(got.status, 1);
}

// The groups' bits depend on the plays alone: the rows in another order,
// cut into other stretches and taken by other threads give each group the
// same row.
TEST_F(TableTest, AGroupsAnswerDoesNotDependOnTheOrderOrTheThreads) {
  std::vector<std::string> rows;
  for (int i = 0; i < 600; ++i) {
    const int windows[][3] = {{30, 80, 130}, {14, 52, 90}, {80, 140, 200}};
    const int* w = windows[(i * 7) % 3];
    rows.push_back("p" + std::to_string(i % 23) + "," + std::to_string(900 + i % 50) + "," +
                   std::to_string(30 + i % 40) + "," + std::to_string(i % 9) + "," +
                   std::to_string(i % 4) + "," + std::to_string(w[0]) + "," + std::to_string(w[1]) +
                   "," + std::to_string(w[2]) + "\n");
  }
  const auto run = [&](const std::vector<std::string>& order, unsigned threads,
                       std::size_t stretch) {
    TableOptions options;
    options.group_by = {"player"};
    options.count_misses = true;
    options.exact = true;
    options.threads = threads;
    options.stretch_bytes = stretch;
    std::string table = "player,n300,n100,n50,nmiss,w300,w100,w50\n";
    for (const std::string& row : order) table += row;
    std::vector<std::string> lines;
    std::istringstream out(Run(table, options).out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const std::vector<std::string> reference = run(rows, 1, 1 << 20);
  ASSERT_EQ(reference.size(), 24u);  // 23 groups and the header
  std::vector<std::string> shuffled = rows;
  std::mt19937 random(7);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  EXPECT_EQ(run(shuffled, 5, 256), reference);
  EXPECT_EQ(run(rows, 3, 100), reference);
}

TEST_F(TableTest, GroupsThatCannotBeFormed) {
  const std::string table = "player,n300,n100,n50,nmiss,w300,w100,w50\nAnn,950,40,5,5,30,80,130\n";
  const struct {
    std::vector<std::string> group_by;
    bool bound, no_header;
    const char* says;  // after "dorvel-cli: "
  } cases[] = {
      {{"name"}, false, false, "IN: --group-by: the header has no column \"name\""},
      {{"player"},
       true,
       false,
       "--group-by writes one row a group: --bound and --limit are figures of a row"},
      {{"first"},
       false,
       true,
       "IN: --group-by: \"first\": with --no-header a column is a position from 1"},
  };
  for (const auto& c : cases) {
    TableOptions options;
    options.group_by = c.group_by;
    options.bound = c.bound;
    options.no_header = c.no_header;
    if (c.no_header) options.columns = {"n300=2,n100=3,n50=4,nmiss=5,w300=6,w100=7,w50=8"};
    const Outcome got = Run(table, options);
    std::string says = c.says;
    if (says.starts_with("IN")) says.replace(0, 2, (dir_ / "in.csv").string());
    EXPECT_EQ(got.err, "dorvel-cli: " + says + "\n");
    EXPECT_EQ(got.status, 2);
  }
  // Without counts there is nothing to pool: the option that asked is named.
  for (const bool rolling : {false, true}) {
    TableOptions options;
    options.group_by = {"player"};
    options.rolling = rolling ? 3 : 0;
    const Outcome got =
        Run("player,accuracy,circles,w300,w100,w50\nA,0.95,1000,30,80,130\n", options);
    EXPECT_EQ(got.err, "dorvel-cli: " + (dir_ / "in.csv").string() + ": " +
                           (rolling ? "--rolling" : "--group-by") +
                           " needs the columns n300, n100, n50 and nmiss (see --columns)\n");
    EXPECT_EQ(got.status, 2);
  }
  // A row too long to read has no key: it belongs to no group, and says so.
  TableOptions options;
  options.group_by = {"player"};
  options.max_row_bytes = 60;
  const Outcome got = Run(table + "Bo," + std::string(80, '9') + ",0,0,0,30,80,130\n", options);
  EXPECT_EQ(got.out,
            "player,plays,circles,estimate,low,high,status,message\n"
            "Ann,1,1000,16.495334,15.343998,17.751134,0,\n");
  EXPECT_EQ(got.err,
            "dorvel-cli: 1 row belongs to no group (line 3: longer than 60 bytes, not read)\n");
  EXPECT_EQ(got.status, 1);
}

// --rolling N: each row gets its group's last N plays pooled, in file
// order: the very double of one play of their summed counts where they
// share their windows; a row that cannot be read holds its group's window
// at status 30 until it has left it. Threads and stretches change nothing.
TEST_F(TableTest, RollingWindowsPoolEachGroupsLastPlays) {
  const std::string table =
      "player,n300,n100,n50,nmiss,w300,w100,w50\n"
      "A,950,40,5,5,30,80,130\n"
      "B,900,80,15,5,30,80,130\n"
      "A,960,30,5,5,30,80,130\n"
      "A,940,x,5,5,30,80,130\n"
      "A,970,20,5,5,30,80,130\n"
      "A,930,60,5,5,30,80,130\n";
  TableOptions options;
  options.rolling = 2;
  options.group_by = {"player"};
  options.exact = true;
  const Outcome got = Run(table, options);
  std::vector<std::string> rolling;  // each row's columns after its message
  std::istringstream lines(got.out);
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = std::string::npos;
    for (int i = 0; i < 5; ++i) at = line.rfind(',', at - 1);
    rolling.push_back(line.substr(at + 1));
  }
  const auto pooled = [](double n300, double n100) {
    double deviation, low, high;
    EXPECT_EQ(dorvel_estimate(n300, n100, 10, 10, 30, 80, 130, 0, &deviation, &low, &high), 0);
    std::string text = "2";
    for (const double figure : {deviation, low, high}) {
      text += ',';
      AppendNumber(text, figure, true);
    }
    return text + ",0";
  };
  ASSERT_EQ(rolling.size(), 7u);
  EXPECT_EQ(rolling[0], "rolling_plays,rolling_estimate,rolling_low,rolling_high,rolling_status");
  EXPECT_EQ(rolling[3], pooled(1910, 70));
  EXPECT_EQ(rolling[4], "2,,,,30");
  EXPECT_EQ(rolling[5], "2,,,,30");
  EXPECT_EQ(rolling[6], pooled(1900, 80));
  EXPECT_TRUE(rolling[2].starts_with("1,")) << rolling[2];  // B's first play
  for (const unsigned threads : {2u, 5u}) {
    options.threads = threads;
    options.stretch_bytes = 40;
    EXPECT_EQ(Run(table, options).out, got.out) << threads;
  }
}

}  // namespace
}  // namespace dorvel_internal::cli
