// The engine's inputs opened by its user's opener and fed out in stretches:
// what failed comes back as a fault and a message for the user to say, and
// a read error after the header ends the feed with the rows before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "table_feed.h"
#include "table_inputs.h"
#include "table_stream.h"

namespace dorvel_internal::table {
namespace {

// Hands out its text, then ends, or fails every read where `fails`.
class TextThen : public ByteSource {
 public:
  TextThen(std::string text, bool fails) : text_(std::move(text)), fails_(fails) {}
  std::ptrdiff_t Read(char* data, std::size_t size) override {
    if (text_.empty()) return fails_ ? -1 : 0;
    const std::size_t n = std::min(size, text_.size());
    std::memcpy(data, text_.data(), n);
    text_.erase(0, n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string text_;
  bool fails_;
};

class Collect : public ByteSink {
 public:
  bool Write(const char* data, std::size_t size) override {
    text.append(data, size);
    return true;
  }
  std::string text;
};

// An opener over named texts; each ends in a read error where `failing`.
InputOpener Files(std::map<std::string, std::string> files, bool failing = false) {
  return [files, failing](const std::string& path, std::string* error) {
    const auto file = files.find(path);
    if (file == files.end()) {
      *error = path + ": cannot be opened: no such file";
      return std::unique_ptr<ByteSource>();
    }
    return std::unique_ptr<ByteSource>(new TextThen(file->second, failing));
  };
}

ColumnChoice DefaultColumns() {
  ColumnChoice choice;
  std::string error;
  EXPECT_TRUE(ParseColumns({}, false, &choice, &error)) << error;
  return choice;
}

constexpr const char* kHeader = "accuracy,circles,w300,w100,w50\n";

TEST(TableInputs, WhatFailedComesBackAsAFaultAndAMessage) {
  const struct {
    const char* name;
    std::vector<std::string> paths;
    std::map<std::string, std::string> files;
    InputsFault fault;
    std::string error;
  } cases[] = {
      {"Readable", {"a.csv"}, {{"a.csv", kHeader}}, InputsFault::kNone, ""},
      {"NotOpened",
       {"b.csv"},
       {},
       InputsFault::kUnreadable,
       "b.csv: cannot be opened: no such file"},
      {"Empty",
       {"a.csv"},
       {{"a.csv", ""}},
       InputsFault::kUnreadable,
       "a.csv: empty, so there is no header"},
      {"HeaderWithoutTheColumns",
       {"a.csv"},
       {{"a.csv", "accuracy,notes\n"}},
       InputsFault::kUsage,
       "a.csv: the header has no columns \"circles\", \"w300\", \"w100\", \"w50\" (it has "
       "\"accuracy\", \"notes\"; see --columns and --no-header)"},
      {"ColumnsOfAnotherTable",
       {"a.csv", "b.csv"},
       {{"a.csv", kHeader}, {"b.csv", "circles,accuracy,w300,w100,w50\n"}},
       InputsFault::kUsage,
       "b.csv: its columns are not those of a.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::deque<Input> inputs;
    std::string error;
    EXPECT_EQ(
        PrepareInputs(c.paths, TableReading{}, DefaultColumns(), Files(c.files), &inputs, &error),
        c.fault);
    EXPECT_EQ(error, c.error);
  }
}

TEST(TableInputs, ReadErrorEndsTheFeedWithTheRowsBeforeIt) {
  TableReading reading;
  reading.stretch_bytes = 16;  // a stretch a row, so that rows come before the failure
  const std::string rows = "0.95,1000,30,80,130\n0.9,500,30,80,130\n";
  std::deque<Input> inputs;
  std::string error;
  ASSERT_EQ(PrepareInputs({"a.csv"}, reading, DefaultColumns(),
                          Files({{"a.csv", kHeader + rows}}, true), &inputs, &error),
            InputsFault::kNone)
      << error;
  StretchFeed feed(false, &inputs);
  Collect out;
  const TableTotals totals = RunTable([&feed](Stretch* stretch) { return feed.Next(stretch); },
                                      &out, 1, [](const TableTotals&) {});
  EXPECT_TRUE(feed.read_failed());
  EXPECT_EQ(feed.read_error(), "a.csv: read error");
  EXPECT_EQ(totals.rows, 2u);
  EXPECT_EQ(out.text.rfind("accuracy,circles,w300,w100,w50,x,deviation,status,message\n", 0), 0u)
      << out.text;
}

}  // namespace
}  // namespace dorvel_internal::table
