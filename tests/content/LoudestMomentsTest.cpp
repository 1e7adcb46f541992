// The loudest moments of the game, mixed as a player hears them: the real
// content's sounds, music on at the stored volumes, through the software
// mixer both windowed back ends play. Nothing reaches full scale, and the
// content's own levels keep the sum under the limiter's ceiling, so the
// limiter does not have to turn anything down. The autopilot's regular pace
// uses things the moment it can, so task chimes and doors pile up more than
// a player's would (at worst about 0.86 of full scale).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestWorld.h"
#include "app/autoplay/Autoplay.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoftwareMixer.h"

namespace {

// A mixer on the world's audio, rendered frame by frame for as long as the frame lasted.
class Listening {
public:
    explicit Listening(TestWorld& w) : world(w) { AudioSystem::Get().SetMixer(&mixer); }
    ~Listening() {
        if (AudioSystem* audio = world.engine().FindService<AudioSystem>())
            audio->SetMixer(nullptr);
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

    void Frame() {
        world.Frames(1);
        owed += world.engine().Time().unscaledDeltaTime * SoftwareMixer::kDefaultRate;
        const int frames = static_cast<int>(owed);
        owed -= frames;
        buffer.resize(static_cast<size_t>(frames) * 2);
        mixer.Render(buffer.data(), frames);
        for (float x : buffer) peakOut = std::max(peakOut, std::fabs(x));
    }
    void RunFor(double seconds) {
        const double end = world.engine().Time().unscaledTime + seconds;
        while (world.engine().Time().unscaledTime < end) Frame();
    }
    SoftwareMixer::Levels Levels() {
        SoftwareMixer::Levels l = mixer.TakeLevels();
        EXPECT_LE(l.peakAfter, peakOut + 1e-6f);
        return l;
    }

private:
    TestWorld& world;
    SoftwareMixer mixer;
    std::vector<float> buffer;
    double owed = 0.0;
    float peakOut = 0.0f;
};

void ExpectUnderFullScale(const SoftwareMixer::Levels& l) {
    EXPECT_GT(l.peakBefore, 0.2f) << "something was heard";
    EXPECT_LE(l.peakAfter, SoftwareMixer::kCeiling);
    EXPECT_LE(l.peakBefore, SoftwareMixer::kCeiling)
        << "the content's levels went over the ceiling";
    EXPECT_EQ(l.limitedFrames, 0);
}

}  // namespace

TEST(LoudestMoments, ALevelTimingOutWithTheAlarmTheCryAndTheFailSound) {
    TestWorld world(TestWorld::Options{.realContent = true});
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    Listening ears(world);
    ears.Frame();
    Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    ASSERT_NE(game, nullptr);
    ears.RunFor(game->selectedLevel->levelTime + 5.0);
    ASSERT_TRUE(game->IsLevelFailed());
    ExpectUnderFullScale(ears.Levels());
}

TEST(LoudestMoments, EveryLevelWonFromTheMenuWithItsTasksCoinsStarsAndFanfares) {
    TestWorld world(TestWorld::Options{.realContent = true});
    ASSERT_TRUE(world.LoadScene("MainMenu"));
    Listening ears(world);
    Autoplay pilot(world.engine(), 0, 1200.0, nullptr);
    while (pilot.BeforeFrame()) ears.Frame();
    ASSERT_TRUE(pilot.AllWon()) << pilot.Failure();
    ExpectUnderFullScale(ears.Levels());
}
