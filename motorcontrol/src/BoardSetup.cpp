/*
 * Darkens the lights, then reloads parameters, speed table and smallest move axis by axis, and
 * sets the mirror last.
 */
#include "CPangolixMotor.h"

#include <algorithm>
#include <iterator>

int CPangolixMotor::init_board()
{
    std::fill(std::begin(axialLevels), std::end(axialLevels), 0);
    set_axial_pwm(1, 0);
    set_axial_pwm(2, 0);
    std::fill(std::begin(ringLevels), std::end(ringLevels), 0);
    // Groups count from 1, so ringLevels has nine entries and its index 0 matches no group sent
    // here.
    for (uint32_t g = 1; g <= 8; ++g)
        set_ring_light(g, 0);
    for (int axis = 0; axis < 3; ++axis) {
        // A reply under another tag keeps the defaults for the axis.
        get_motor_params(axis);
        set_motor_table(axis);
        get_min_move(axis);
        if (axis == 0)
            select_motor_table(0);
    }
    set_mirror_flip(2);
    return 0;
}
