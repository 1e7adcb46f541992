#pragma once
// The levels of one kind, in play order.

#include "gameplay/Velmo_Level.h"
#include "platform/core/RecordList.h"

class LevelsList : public RecordList<Velmo_Level> {};
