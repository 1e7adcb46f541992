#pragma once
// The platform's rendering quality levels (a project setting, lowest first)
// and the one in force; the desktop renderer reads the current level.

#include <string>
#include <vector>

#include "platform/scene/Engine.h"

class QualitySettings : public EngineService {
public:
    QualitySettings();
    static QualitySettings& Get() { return Engine::Current().Service<QualitySettings>(); }

    const std::vector<std::string>& Levels() const { return levels; }
    int Level() const { return current; }
    // A position outside the list is brought to its nearest end.
    void SetLevel(int index);
    // Replaces the list (at least one name); the current level is kept in range.
    void SetLevels(std::vector<std::string> names);

    // As game code calls them.
    static int GetQualityLevel() { return Get().Level(); }
    static void SetQualityLevel(int index) { Get().SetLevel(index); }
    static const std::vector<std::string>& Names() { return Get().Levels(); }

private:
    std::vector<std::string> levels;
    int current = 0;
};
