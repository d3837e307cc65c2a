/*
 * Runs the interactive command loop. After a one-time startup, a reset of the dive state and the
 * banner, it reads each line as a four-character command and ends on Q or EX. Any other command is
 * looked up in a static keyword table, whose actions call the handlers on the shared DiveState and
 * Platform. Many actions run only under depth or dive guards, compared in binary128, and some
 * chain several handlers in a fixed order. An end of input leaves the loop as Q does, and both
 * ways out pass through program_end.
 */
#include "shell/command_shell.hpp"

#include <functional>
#include <string>
#include <vector>

#include "model/oxygen_exposure.hpp"
#include "platform/console.hpp"
#include "shell/handlers.hpp"

namespace orva {
namespace {

using Action = std::function<void(DiveState&, Platform&)>;

// A typed command matches an entry's upper or lower form after that form is padded with blanks to
// four characters, so no form may be longer than four.
struct Keyword {
  std::string upper;  // the form as typed, upper case (or the one form)
  std::string lower;  // the lower-case form; empty for ?, ?? and !
  Action run;
};

// Guards compare in binary128: the double widened, the constant the nearest
// binary128 value. 9.2Q lies just below 9.2 and above the double nearest 9.2,
// so a dive to a typed 9.2 m does not pass.
bool depth_above(const DiveState& st, quad limit) { return q(st.DEPTH) > limit; }
// Exact comparison: only a depth of exactly 0 counts as the surface, so ASY and OC do nothing at
// depths above 0 up to 4 m, and RL does nothing at any depth above 0.
bool at_surface(const DiveState& st) { return q(st.DEPTH) == 0.0Q; }
// Both bounds are strict: a dive to exactly 6 m, or of exactly 5 min, leaves PDCS, BPA, RE, CP and
// CS silent.
bool dive_long_and_deep(const DiveState& st) {
  return q(st.MAXDEPTH) > 6.0Q && q(st.DIVETIME) > 5.0Q;
}

void sat_pause(Platform& p) {
  write(p, R"(" ", "        ... continue with: ENTER")");
  wait_enter(p);
}

// The chain of A: the prognoses run on the depth A left, also when A refused
// the stage.
void ascent_chain(DiveState& st, Platform& p) {
  ascent_to_stage(st, p);
  // ascent_to_stage may have left the depth at or above 4 m; then no prognosis of the chain runs.
  if (!depth_above(st, 4.0Q)) return;
  plain_deco_prognosis(st, p);
  // NUMFLAG holds the four-character forms that ON and OFF set, so the trailing blanks are part of
  // the comparison.
  if (st.NUMFLAG == "ON  ") numeric_deco_prognosis(st, p);
  // GFFLAG holds one letter, so at most one of the two gradient-factor prognoses follows.
  if (st.GFFLAG == "S") gf_deco_prognosis(st, p);
  if (st.GFFLAG == "V") vgm_deco_prognosis(st, p);
}

void sat_chain(DiveState& st, Platform& p) {
  // Receives the time to surface of the 2018 procedure in hours; not used.
  double tts_hours = 0.0;
  mt92_sat_procedure(st, p);
  normam15_sat_procedure(st, p);
  // The pauses fall only between groups: mt92 and normam15 run back to back, as do the 2018
  // procedure and the excursions.
  sat_pause(p);
  usn_sat_1991_procedure(st, p);
  sat_pause(p);
  usn_sat_2018_procedure(st, p, tts_hours);
  usn_sat_excursions(st, p);
}

const std::vector<Keyword>& keyword_table() {
  // Built on the first call and shared by every later lookup, which takes the first entry that
  // matches.
  static const std::vector<Keyword> table = {
      {"?", "", help_screen},
      {"??", "", help_screen},
      {"HELP", "help", help_screen},
      {"D", "d",
       [](DiveState& st, Platform& p) {
         depth_time_segment(st, p);
         segment_saturation(st, p);
       }},
      {"E", "e", deco_stop_pause},
      {"O", "o", desaturation_and_fly_times},
      {"A", "a", ascent_chain},
      {"Z", "z", parameter_display},
      {"F", "f", state_file},
      {"N", "n", repetitive_dive_ndl},
      {"M", "m", set_gas_mix},
      {"P", "p", compartment_pressure_plot},
      {"%P", "%p", percent_saturation_plot},
      {"T", "t", mod_list_and_ndl_table},
      {"V", "v", set_amv},
      {"R", "r", set_rq},
      {"W", "w", set_o2_consumption},
      {"L", "l", set_air_pressure},
      {"S", "s",
       [](DiveState& st, Platform& p) {
         // S, like the other prognosis entries, needs a depth above 4 m and otherwise does
         // nothing, without a message.
         if (depth_above(st, 4.0Q)) conservatism_prognosis_series(st, p);
       }},
      {"PMRC", "pmrc",
       [](DiveState& st, Platform& p) {
         if (depth_above(st, 4.0Q)) pmrc_deco_prognosis(st, p);
       }},
      {"NC", "nc", n2_coefficient_choice},
      {"HC", "hc", he_coefficient_choice},
      {"ASY", "asy",
       [](DiveState& st, Platform& p) {
         if (depth_above(st, 4.0Q))
           asymmetric_deco_prognosis(st, p);
         else if (at_surface(st))
           asymmetric_ndl_table(st, p);
       }},
      {"OC", "oc",
       [](DiveState& st, Platform& p) {
         if (depth_above(st, 4.0Q))
           oxygen_deco_prognosis(st, p);
         else if (at_surface(st))
           oxygen_ndl_table(st, p);
       }},
      {"RL", "rl",
       [](DiveState& st, Platform& p) {
         if (q(st.FHE) == 0.0Q && at_surface(st)) shunt_ndl_table(st, p);
       }},
      {"B", "b",
       [](DiveState& st, Platform& p) {
         st.BZFLAG = "Y";
         write(p, R"(" ", " Buehlmann Tabellenkorrektur gesetzt!")");
       }},
      {"LS", "ls", set_last_stop},
      {"AR", "ar", set_ascent_rate},
      {"AD", "ad",
       [](DiveState& st, Platform& p) {
         if (!depth_above(st, 4.0Q)) return;
         accelerated_deco_prognosis(st, p);
         if (st.GFFLAG == "S") gf_accelerated_nitrox_prognosis(st, p);
       }},
      {"TBM", "tbm",
       [](DiveState& st, Platform& p) {
         // TBM has a lower bound than AD: any depth above 3 m.
         if (!depth_above(st, 3.0Q)) return;
         corrected_accelerated_deco_prognosis(st, p);
         if (st.GFFLAG == "S") gf_accelerated_o2_prognosis(st, p);
       }},
      {"GF", "gf", set_gradient_factors},
      {"MX", "mx", mixed_coefficient_matrix},
      {"TA", "ta", temperature_adaptation},
      {"PDCS", "pdcs",
       [](DiveState& st, Platform& p) {
         if (dive_long_and_deep(st)) pdcs_methods(st, p);
       }},
      {"BPA", "bpa",
       [](DiveState& st, Platform& p) {
         if (dive_long_and_deep(st)) box_profile_air_risk(st, p);
       }},
      {"RE", "re",
       [](DiveState& st, Platform& p) {
         if (dive_long_and_deep(st)) risk_estimators(st, p);
       }},
      {"LAT", "lat", toggle_latency},
      {"O2", "o2", set_o2_half_time},
      {"DI", "di", set_water_density},
      {"TE", "te", set_water_temperature},
      {"RS", "rs", rgbm_reduction_factors},
      {"BP", "bp", ball_park_values},
      {"HM", "hm", trimix_heat_map},
      {"CP", "cp",
       [](DiveState& st, Platform& p) {
         if (dive_long_and_deep(st)) comex_bounce_procedure(st, p);
       }},
      {"CS", "cs",
       [](DiveState& st, Platform& p) {
         if (dive_long_and_deep(st)) comex_sat_procedure(st, p);
       }},
      {"SAT", "sat",
       [](DiveState& st, Platform& p) {
         if (q(st.MAXDEPTH) > 9.2Q) sat_chain(st, p);
       }},
      {"K", "k", k_value_plan},
      {"DS", "ds", dciem_stress_indices},
      {"ON", "on", [](DiveState& st, Platform&) { st.NUMFLAG = "ON  "; }},
      {"OFF", "off", [](DiveState& st, Platform&) { st.NUMFLAG = "OFF "; }},
      {"CLR", "clr",
       [](DiveState& st, Platform& p) {
         // The same reset and banner as at startup, but without one_time_startup.
         reset_dive_state(st, p);
         write_banner(p);
       }},
      {"!", "",
       [](DiveState&, Platform& p) {
         console_shell_escape(p, "zweiter Kommando-Prozessor mit: CMD, dann: zurueck mit EXIT");
       }},
  };
  return table;
}

// Widens a form to the four-character width of CMD, so D becomes D followed by three blanks; a
// form longer than four characters would make the blank count negative.
std::string padded(const std::string& form) { return form + std::string(4 - form.size(), ' '); }

bool is_program_end(const std::string& cmd) {
  // Checked before the table lookup, so Q and EX never reach a keyword action.
  return cmd == "Q   " || cmd == "q   " || cmd == "EX  " || cmd == "ex  ";
}

// The records 3 and 4 of the banner have no items: each writes one empty line.
constexpr const char* BANNER_EMPTY_RECORD = "";

void program_end(DiveState& st, Platform& p) {
  p.console_begin_end();
  // A run that an ending signal ends says no farewell and writes no end
  // record: only the records that waited for the protocol's lock go out.
  if (p.ending_signal() != 0) {
    // Only the protocol is closed here; the zeroed state and the end record below are skipped.
    protocol_close(st, p);
    return;
  }
  write(p, R"(" ", "See you later alligator")");
  write(p, R"(" ", 'Always keep in mind the "20 % Bug" of your', " ", "divecomputer!")");
  // The end record goes out with depth and times zeroed and PROTMODE set to X.
  st.DEPTH = st.TIME = st.DIVETIME = 0.0;
  st.PROTMODE = "X";
  protocol_writer(st, p);
  protocol_close(st, p);
}

}  // namespace

void write_banner(Platform& p) {
  write(p,
        R"(/, /, " ", 5X, "********************************************", /, " ", 5X, " ORVA V 3_10 ist nicht abwaertskompatibel !", /, " ", 5X, "********************************************", /, /)");
  write(p, R"(" ", 10X, " ORVA Version 3_10       09/2023")");
  write(p, BANNER_EMPTY_RECORD);
  write(p, BANNER_EMPTY_RECORD);
}

int command_shell(DiveState& st, Platform& p) {
  try {
    one_time_startup(st);
    reset_dive_state(st, p);
    write_banner(p);
    while (true) {
      write(p, R"(" ", " was jetzt?", $)");
      // CMD is a four-character field, which is why every comparison in this file is made against
      // padded forms.
      st.CMD = parse_text(read_line(p), 4, 4);
      if (is_program_end(st.CMD)) break;
      const Keyword* found = nullptr;
      for (const Keyword& k : keyword_table()) {
        // Without the empty check, the padded empty lower form would be four blanks, so a blank
        // line would match ? and show the help; instead a blank line gets QUARK.
        if (st.CMD == padded(k.upper) || (!k.lower.empty() && st.CMD == padded(k.lower))) {
          found = &k;
          break;
        }
      }
      if (found)
        found->run(st, p);
      else
        write(p, R"(" ", "QUARK!")");
    }
  } catch (const EndOfInput&) {
    // The end of the input ends the program as Q does; so does an ending
    // signal, without the farewell.
  }
  // Reached both after Q or EX and after the end of input; any other exception leaves before it.
  program_end(st, p);
  return 0;
}

}  // namespace orva
