#pragma once
// How fast the autopilot plays: as fast as the controls allow, as a new player
// would (slower turns, a moment to read and to aim), or each in turn.

enum class AutoplayPace { Regular, Human, Both };
