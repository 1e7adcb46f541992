#pragma once
// How fast the autopilot plays: as fast as the controls allow, as a new player
// would (slower turns, a moment to read and to aim), as someone who has never
// seen the house (the human pace, a look round for every target out of view and
// longer reading), or several in turn: regular and human, or all three.
enum class AutoplayPace { Regular, Human, Newcomer, Both, All };

// What the autopilot tries on its way through each level, to prove it fair:
// nothing beyond playing it; letting the clock run out at every task point and
// reviving; using every other item it passes before the one it is asked for.
enum class AutoplayTrial { None, TimeOut, WrongItems };
