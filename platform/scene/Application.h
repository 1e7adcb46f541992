#pragma once
// Application services the game asks of the platform: quit, target frame
// rate, running in the background, the platform kind, the bundle identifier,
// network reachability and opening a URL. A back end supplies the effects
// through `PlatformServices`; the settings themselves live here.

#include <string>
#include <string_view>
#include <vector>

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, WindowsPlayer, OSXPlayer };
enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    virtual void Quit() = 0;
    // Opens `url` with the system's opener; the URL is one argument, never shell text.
    // False when it cannot be handed to an opener at all.
    virtual bool OpenURL(const std::string& url) = 0;
    // Links handed on that the opener later failed to open, since the last call.
    virtual int TakeLateLinkFailures() { return 0; }
    virtual NetworkReachability Reachability() const = 0;
    // The languages the player's system asks for, best first, as it names them
    // ("de_DE.UTF-8", "pt-BR"); none where it does not say.
    virtual std::vector<std::string> PreferredLanguages() const { return {}; }
};

// What the screen's notch, rounded corners and system bars take from each
// edge, in screen pixels (the back end reports it; a window has none).
struct SafeAreaInsets {
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
};

struct ApplicationState {
    int targetFrameRate = -1;
    bool runInBackground = true;
    RuntimePlatform platform = RuntimePlatform::Android;
    std::string bundleIdentifier = "com.velmo.babycare";
    bool quitRequested = false;
    // Whether the game may end its own process: a browser page is left by closing it.
    bool canQuit = true;
    bool windowFocused = true;
    bool coveredByAdvert = false;
    int failedLinks = 0;  // links that could not be opened, counted up since start
    SafeAreaInsets safeArea;
};

class Application {
public:
    static void Quit();
    static bool IsQuitRequested();
    // False where the platform leaves quitting to the player (a browser page): no Exit then.
    static bool CanQuit();
    // Whether the link went to an opener; one that did not counts in FailedLinks().
    static bool OpenURL(std::string_view url);
    // How many links could not be opened so far, counting those an opener
    // gave up on later; the game says so on screen when it grows.
    static int FailedLinks();
    static void SetTargetFrameRate(int fps);
    static int TargetFrameRate();
    static void SetRunInBackground(bool value);
    static bool RunInBackground();
    static RuntimePlatform Platform();
    static const std::string& BundleIdentifier();
    static NetworkReachability InternetReachability();
    // The screen's safe area, for a HUD to keep its controls clear of a notch.
    static const SafeAreaInsets& SafeArea();

    // Whether the game has the player: its window has the focus and no
    // full-screen advert covers it (on a phone the advert is another screen
    // and the game goes to the background). The back ends report both; each
    // change of the whole sends OnApplicationFocus(focused) and
    // OnApplicationPause(!focused) by name to the scene's active objects.
    static bool IsFocused();
    static void ReportWindowFocus(bool focused);
    static void ReportAdvertCover(bool covered);
};
