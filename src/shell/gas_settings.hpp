// Gas and physiology settings: M, V, R, BP.
#pragma once

#include "model/dive_state.hpp"
#include "platform/platform.hpp"
#include "platform/quad.hpp"

namespace orva {

void set_gas_mix(DiveState& st, Platform& p);
void set_amv(DiveState& st, Platform& p);
void set_rq(DiveState& st, Platform& p);
void ball_park_values(DiveState& st, Platform& p);

// Oxygen and helium may add up to 1.00001: the nitrogen rest 1 - FO2 - FHE
// comes out at most that little below 0.
constexpr quad MOST_OXYGEN_AND_HELIUM = 1.00001Q;
bool leaves_room_for_nitrogen(double FO2, double FHE);

// The nitrogen fraction of the rest that oxygen and helium leave, rounded
// once from binary128. A rest below 0 (the tolerance of the sum, or the
// doubles' rounding of a mix that adds up to 1: 0.063/0.937 leaves -2^-54)
// is no gas, and the fraction is 0. Breathed, a negative fraction takes the
// nitrogen tensions below 0; beside the helium tensions falling on oxygen the
// sum of the two then passes 0, and the mixture of the coefficients, which
// weights each gas by its share of that sum, gives ceilings without bound.
double nitrogen_fraction(quad rest);

}  // namespace orva
