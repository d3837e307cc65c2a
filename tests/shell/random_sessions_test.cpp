// Sessions of random commands and answers, the kind a diver types by mistake:
// whatever comes, ORVA answers, ends at the end of the input with exit code 0
// and never crashes (the tests run under the sanitizers).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/session.hpp"

namespace orva {
namespace {

using testing::run_session;
using testing::SessionResult;
using testing::TempHome;

// ON is left out: a numeric prognosis with a tiny typed step runs for minutes.
const std::vector<std::string> WORDS = {
    "?",  "??",  "HELP", "D",  "E",   "O",    "A",   "Z",   "F",   "N",  "M",  "P",  "%P", "T",  "V",
    "R",  "W",   "L",    "S",  "PMRC", "NC",  "HC",  "ASY", "OC",  "RL", "B",  "LS", "AR", "AD", "TBM",
    "GF", "MX",  "TA",   "PDCS", "BPA", "RE", "LAT", "O2",  "DI",  "TE", "RS", "BP", "HM", "CP", "CS",
    "SAT", "K",  "DS",   "CLR", "OFF", "xyz", ""};
const std::vector<std::string> ANSWERS = {"",    "0",   "1",  "3.",   "9.",    "12.5", "30.", "45.",  "60.",
                                          "100.", "-5", "abc", "1,5", "0.5",   "0.3",  "2",   "R",    "W",
                                          "N",   "Y",   "../x", "TEST", "999999", "0.85", "21",  "15.", "1.2.3"};

TEST(RandomSessions, EndCleanlyWhateverIsTyped) {
  std::mt19937 rng(20261210);
  auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
  size_t total = 0;
  for (int session = 0; session < 40; ++session) {
    std::string input = "random\n";
    int commands = 5 + static_cast<int>(rng() % 30);
    for (int c = 0; c < commands; ++c) {
      input += pick(WORDS) + "\n";
      for (int a = static_cast<int>(rng() % 5); a > 0; --a) input += pick(ANSWERS) + "\n";
    }
    TempHome home;
    auto r = run_session(input, home.path());
    EXPECT_EQ(r.exit_code, 0) << input;
    EXPECT_NE(r.output.find("See you later alligator"), std::string::npos) << input;
    total += r.output.size();
  }
  // The sessions reach the handlers, not only the prompt.
  EXPECT_GT(total, 40u * 2000u);
}

// Random dives typed at the edges of the gas question (oxygen and helium
// adding up to 1, and up to 1.00001), deep and long, with oxygen between,
// the other settings at their bounds: whatever state they reach, no figure
// shows as Inf or NaN, and W saves it and R reads it back in a new start.
TEST(RandomSessions, TypedDivesAtTheGasEdgesShowFiguresAndAreSavedAndReadBack) {
  const std::vector<std::vector<std::string>> STEPS = {
      {"M", ".063", ".937"}, {"M", ".99989", ".00012"}, {"M", ".01", ".99001"}, {"M", ".10053", ".89948"},
      {"M", ".12312", ".87689"}, {"M", ".001", ".99901"}, {"M", "1.", "0."}, {"M", ".21", "0."},
      {"M", ".18", ".45"}, {"M", ".5", ".5"},
      {"D", "0.", "300."}, {"D", "0.", "8.7"}, {"D", "3.", ".1"}, {"D", "9.3", "7000."}, {"D", "30.", "20."},
      {"D", "45.", "5."}, {"D", "100.", "600."}, {"D", "500.", "240."}, {"D", "999.", "60."}, {"D", "0.", "1600."},
      {"A", "0."}, {"A", "3."}, {"A", "6."}, {"A", "27."}, {"D", "9.3", "7000.", "A", "6."},
      {"L", ".4"}, {"L", "1.5"}, {"R", "0.3001"}, {"R", "2.0"}, {"W", "4.0", "4.5"}, {"AR", "0.5"},
      {"NC", "4"}, {"Z", ""}, {"RE"}, {"BPA"}};
  std::mt19937 rng(20261212);
  size_t total = 0;
  for (int session = 0; session < 200; ++session) {
    std::string typed = "edges\n";
    for (int step = 3 + static_cast<int>(rng() % 8); step > 0; --step)
      for (const std::string& line : STEPS[rng() % STEPS.size()]) typed += line + "\n";
    TempHome home;
    SessionResult r = run_session(typed + "Q\n", home.path());
    EXPECT_EQ(testing::first_non_figure(r.output), "") << typed;
    TempHome other;
    EXPECT_EQ(testing::save_and_read_back(typed, other), "") << typed;
    total += r.output.size();
  }
  // The dives reach the handlers, not only the prompt.
  EXPECT_GT(total, 200u * 5000u);
}

}  // namespace
}  // namespace orva
