#pragma once
// Graphics quality choices; the stored value is the enumerator's number (there is no 0).

#include <span>

struct EnumName;

enum class QualityType : int { LOW = 1, MEDIUM = 2, HIGH = 3 };

std::span<const EnumName> EnumNames(QualityType);
