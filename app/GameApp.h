#pragma once
// Boots the engine for a run of the game: where preferences and content live,
// the log sinks, the first scene, the loop of the headless back end, and the
// content check.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ContentLookup.h"

class Engine;
class Clock;
class PlatformServices;

// --prefs, then $VELMO_PREFS, then the XDG data directory.
std::filesystem::path ResolvePrefsPath(const LaunchOptions& options);
// --content, then $VELMO_CONTENT, then the binary's own content (see ContentLookup.h).
ContentLookup ResolveContentDir(const LaunchOptions& options);

// The first steps of every binary's main: the command line read (an answer such as
// --help or a usage error ends the run with the status returned) and the content
// folder found once, before anything starts, so a run never falls back on another copy.
std::optional<int> PrepareLaunch(const std::vector<std::string>& args, bool hasWindow,
                                 LaunchOptions& options);

// Makes the engine with its preference store opened and the log sinks installed.
std::unique_ptr<Engine> MakeEngine(const LaunchOptions& options, std::unique_ptr<Clock> clock,
                                   std::unique_ptr<PlatformServices> services);

// Once the levels are loaded (the menu scene): why --level names no level of this content,
// or empty. A usage error, exit status 2.
std::string LevelChoiceError(const LaunchOptions& options);

// Exit statuses: 0 done, 1 the content or the run failed, 2 a bad command line. The
// content check is in ContentCheck.h.
int RunHeadless(const LaunchOptions& options);
