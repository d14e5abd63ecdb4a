/*
 * Turns seven typed arguments into numbers, makes one dorvel_estimate call with them and prints
 * the outcome as text, JSON or CSV. An argument that cannot be read ends the command before the
 * model is called. JSON and CSV carry a failed estimate as a record with its status, while text
 * prints nothing for it. The failure is then also reported on err and in the exit code.
 */
#include "estimate_command.h"

#include <cmath>

#include "arguments.h"
#include "csv.h"
#include "dorvel/dorvel.h"
#include "exit_codes.h"
#include "json_text.h"
#include "numbers.h"

namespace cli {
namespace {

struct Estimate {
  int32_t status;
  double deviation, low, high;
};

std::string Text(const Estimate& e, bool exact) {
  std::string text;
  if (e.status != DORVEL_OK) return text;
  text += "deviation:";
  AppendNumber(text, e.deviation, exact);
  text += "\nlow:";
  AppendNumber(text, e.low, exact);
  text += "\nhigh:";
  AppendNumber(text, e.high, exact);
  text += '\n';
  return text;
}

// An end that does not exist (inf) is null, as a failure's numbers are:
// the status tells them apart.
std::string Json(const Estimate& e, bool exact) {
  std::string text = "{\"deviation\": ";
  // A failure's numbers go in as NaN, which AppendJsonNumber writes as null.
  const bool found = e.status == DORVEL_OK;
  AppendJsonNumber(text, found ? e.deviation : NAN, exact);
  text += ", \"low\": ";
  AppendJsonNumber(text, found ? e.low : NAN, exact);
  text += ", \"high\": ";
  AppendJsonNumber(text, found ? e.high : NAN, exact);
  text += ", \"status\": " + std::to_string(e.status);
  if (!found) {
    text += ", \"message\": ";
    AppendJsonString(text, dorvel_status_text(e.status));
  }
  return text + "}\n";
}

std::string Csv(const Estimate& e, bool exact) {
  std::string text = "deviation,low,high,status,message\n";
  if (e.status == DORVEL_OK) {
    AppendNumber(text, e.deviation, exact);
    text += ',';
    AppendNumber(text, e.low, exact);
    text += ',';
    AppendNumber(text, e.high, exact);
    return text + ",0,\n";
  }
  // Three empty fields keep the status under its column: status 3 gives ",,,3," and then the
  // message.
  text += ",,," + std::to_string(e.status) + ',';
  AppendField(text, dorvel_status_text(e.status), Dialect::kCsv);
  return text + '\n';
}

}  // namespace

int RunEstimateCommand(const EstimateOptions& options, std::FILE* out, std::FILE* err) {
  double in[7];
  // This order fixes the indexes used below: counts in in[0] to in[3], windows in in[4] to in[6].
  if (!ReadCountsAndWindows({options.n300, options.n100, options.n50, options.nmiss, options.w300,
                             options.w100, options.w50},
                            in, err)) {
    return kExitUsage;
  }
  Estimate e{};
  e.status = dorvel_estimate(in[0], in[1], in[2], in[3], in[4], in[5], in[6],
                             options.count_misses ? 1 : 0, &e.deviation, &e.low, &e.high);
  const std::string text = options.format == SolveFormat::kJson  ? Json(e, options.exact)
                           : options.format == SolveFormat::kCsv ? Csv(e, options.exact)
                                                                 : Text(e, options.exact);
  // The write is checked first, so a failed write decides the exit code even when the estimate
  // failed too.
  if (!WriteStandardOutput(text, out, err)) return kExitInputOutput;
  if (e.status != DORVEL_OK) {
    std::fprintf(err, "dorvel-cli: no estimate: status %d (%s)\n", static_cast<int>(e.status),
                 dorvel_status_text(e.status));
    return kExitFailed;
  }
  return kExitSuccess;
}

}  // namespace cli
