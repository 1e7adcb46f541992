/*
 * Numbers the three ways of controlling a vehicle, starting at 1.
 */
#pragma once

enum class VehicleControlType : int { BUTTONS = 1, STEERING = 2, TILT = 3 };
