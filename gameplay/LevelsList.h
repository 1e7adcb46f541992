#pragma once
// The levels of one kind, in play order.

#include "gameplay/RecordList.h"
#include "gameplay/Velmo_Level.h"

class LevelsList : public RecordList<Velmo_Level> {};
