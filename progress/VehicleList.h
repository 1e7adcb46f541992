#pragma once
// The vehicle catalogue in its authored order.

#include "platform/core/RecordList.h"
#include "progress/Velmo_Vehicle.h"

class VehicleList : public RecordList<Velmo_Vehicle> {};
