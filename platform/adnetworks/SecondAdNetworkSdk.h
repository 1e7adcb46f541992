#pragma once
// Our stand-in for the second ad network's SDK: a static API addressed by
// placement names, with listener objects for initialisation, loads and shows,
// backed by AdNetworkSimulation. Callbacks are raised from the engine's main
// loop (see AdNetworkSimulation.h); a listener that is also a scene component
// is not called once it has been destroyed.
//
// The network's dashboard decides what a placement serves; ours goes by the
// name: "Rewarded..."/"rewarded..." is a rewarded video, "Banner..."/"banner..."
// a banner, anything else an interstitial. A placement must be initialised and
// loaded before it can be shown; a show answers with a show failure otherwise.

#include <functional>
#include <string>

class SecondAdNetworkSdk {
public:
    enum class InitializationError { Unknown, InternalError, InvalidArgument };
    enum class LoadError {
        Unknown,
        NotInitialized,
        InternalError,
        InvalidArgument,
        NoFill,
        Timeout
    };
    enum class ShowError {
        Unknown,
        NotInitialized,
        NotReady,
        VideoPlayerError,
        InvalidArgument,
        NoConnection,
        AlreadyShowing,
        InternalError,
    };
    enum class ShowCompletionState { Completed, Skipped, Undetermined };
    enum class ShowResult { Failed, Skipped, Finished };
    enum class BannerPosition {
        TopLeft,
        TopCenter,
        TopRight,
        BottomLeft,
        BottomCenter,
        BottomRight,
        Center
    };

    static const char* Name(InitializationError error);
    static const char* Name(LoadError error);
    static const char* Name(ShowError error);
    static const char* Name(ShowCompletionState state);

    class InitializationListener {
    public:
        virtual ~InitializationListener() = default;
        virtual void OnInitializationComplete() = 0;
        virtual void OnInitializationFailed(InitializationError error,
                                            const std::string& message) = 0;
    };
    class LoadListener {
    public:
        virtual ~LoadListener() = default;
        virtual void OnUnityAdsAdLoaded(const std::string& placementId) = 0;
        virtual void OnUnityAdsFailedToLoad(const std::string& placementId, LoadError error,
                                            const std::string& message) = 0;
    };
    class ShowListener {
    public:
        virtual ~ShowListener() = default;
        virtual void OnUnityAdsShowFailure(const std::string& placementId, ShowError error,
                                           const std::string& message) = 0;
        virtual void OnUnityAdsShowStart(const std::string& placementId) = 0;
        virtual void OnUnityAdsShowClick(const std::string& placementId) = 0;
        virtual void OnUnityAdsShowComplete(const std::string& placementId,
                                            ShowCompletionState state) = 0;
    };

    static void Initialize(const std::string& gameId, bool testMode,
                           InitializationListener* listener);
    static bool IsInitialized();
    static void Load(const std::string& placementId, LoadListener* listener);
    static void Show(const std::string& placementId);
    static void Show(const std::string& placementId, ShowListener* listener);

    struct BannerLoadOptions {
        std::function<void()> loadCallback;
        std::function<void(const std::string& message)> errorCallback;
    };
    class Banner {
    public:
        static void SetPosition(BannerPosition position);
        static void Load(const std::string& placementId, const BannerLoadOptions& options);
        static void Show(const std::string& placementId);
        // `destroy` false keeps the loaded banner for a later Show.
        static void Hide(bool destroy);
    };
};
