// ReadNumber must take from the stream exactly what fscanf(" %lf") takes,
// and give the same double: it only watches that read for the messages.
#include "number_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace dorvel_internal::console {
namespace {

struct Read {
  bool converted;
  double value;
  std::string rest;  // what a later read would start from
};

std::string Rest(std::FILE* stream) {
  std::string rest;
  for (int c; (c = std::getc(stream)) != EOF;) rest += static_cast<char>(c);
  std::fclose(stream);
  return rest;
}

std::FILE* Over(const std::string& text) {
  // fmemopen needs a buffer that outlives the stream; the tests' texts do.
  return fmemopen(const_cast<char*>(text.data()), text.size(), "r");
}

Read WithScanf(const std::string& text) {
  std::FILE* in = Over(text);
  Read read{};
  read.converted = std::fscanf(in, " %lf", &read.value) == 1;
  read.rest = Rest(in);
  return read;
}

Read WithReader(const std::string& text) {
  std::FILE* in = Over(text);
  Read read{};
  ReadFailure failure;
  read.converted = ReadNumber(in, &read.value, &failure);
  // After a failure the reader may take more of the word for its message;
  // the dialogue stops there, so only a success leaves a rest that counts.
  read.rest = read.converted ? Rest(in) : (std::fclose(in), "");
  return read;
}

TEST(ReadNumber, TakesWhatScanfTakesAndGivesTheSameDouble) {
  // Numbers in every syntax, followed by what a next read would see, and
  // the texts where the C library stops somewhere unexpected.
  const char* texts[] = {
      "0.95 1000",
      " \t\n\v\f\r30\n",
      "0x1.e666666666666p-1 ",
      "95e-2,",
      "-nan ",
      "+INF x",
      "Infinity5",
      "infx",
      "1e",
      "1e+x",
      "1e5e",
      "0x.g",
      "0x1p-q",
      "1.5.3",
      "00x1",
      "nan(",
      "nanx",
      "1..",
      "-0 -0",
      "4.9e-324 ",
      "1e999 ",
      "2.5%",
  };
  for (const char* text : texts) {
    const Read scanf_read = WithScanf(text);
    const Read reader_read = WithReader(text);
    EXPECT_EQ(reader_read.converted, scanf_read.converted) << "'" << text << "'";
    if (!scanf_read.converted) continue;
    EXPECT_EQ(std::memcmp(&reader_read.value, &scanf_read.value, sizeof(double)), 0)
        << "'" << text << "'";
    EXPECT_EQ(reader_read.rest, scanf_read.rest) << "'" << text << "'";
  }
}

TEST(ReadNumber, TellsWhereAndWhyAReadStopped) {
  const struct {
    const char* text;
    ReadFailure::Cause cause;
    bool right_after_previous;
    const char* found;
  } cases[] = {
      {"", ReadFailure::Cause::kEndOfInput, true, ""},
      {" \n", ReadFailure::Cause::kEndOfInput, false, ""},
      {",95 1000", ReadFailure::Cause::kNoNumberHere, true, ",95"},
      {"  x", ReadFailure::Cause::kNoNumberHere, false, "x"},
      {"- 5", ReadFailure::Cause::kNumberBrokeOff, true, "-"},
      {"infinite", ReadFailure::Cause::kNumberBrokeOff, true, "i"},
  };
  for (const auto& c : cases) {
    std::FILE* in = Over(c.text);
    double value;
    ReadFailure failure;
    ASSERT_FALSE(ReadNumber(in, &value, &failure)) << "'" << c.text << "'";
    std::fclose(in);
    EXPECT_EQ(failure.cause, c.cause) << "'" << c.text << "'";
    if (c.cause == ReadFailure::Cause::kEndOfInput) continue;
    EXPECT_EQ(failure.right_after_previous, c.right_after_previous) << "'" << c.text << "'";
    EXPECT_EQ(failure.found, c.found) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace dorvel_internal::console
