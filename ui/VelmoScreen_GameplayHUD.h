#pragma once
// The screen over the gameplay scene while a level is played: the level
// number (or "Free Mode"), the countdown refreshed every real second, a start
// label hidden after half a second of game time, the pause button, and in the
// last twenty seconds the low-time alert (an alarm and the countdown blinking
// red and black). While it is up the menu top bar is hidden; each show asks
// for a banner.
//
// Mouse capture: the cursor is locked (the desktop's relative mouse mode)
// exactly while the level is played over the bare HUD: not paused, not failed,
// no screen or pop-up above it. Everything else hands the pointer back.
//
// Feedback: each task done plays a chime, throws a small burst of sparkles
// where its item was and shows a tick in place of the instruction for a moment
// before the next one (the last task's instruction leaves for good); a use
// that reaches no item plays a soft cue and says so beside the instruction,
// away from the crosshair. One message at a time: the tick takes over from
// that note, and while the tick is up a miss only sounds. The low-time alert sounds
// at the Sound volume, holds (normal colour, silent) while the level is paused and ends once the
// last task is done.

#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "ui/VelmoScreen.h"

class UIText;
class FirstPersonUse;
class ParticleEmitter;
class SceneObject;
template <typename T>
class TypeBuilder;

class VelmoScreen_GameplayHUD : public VelmoScreen {
public:
    static Ref<VelmoScreen_GameplayHUD> Instance;

    Ref<UIText> text_levelNumber;
    // Its object also carries the audio source of the alarm.
    Ref<UIText> text_levelTimer;
    Ref<UIText> text_goRace;
    // Shown in place of the instruction for `taskDoneSeconds` after each task (authored).
    Ref<SceneObject> taskDoneMark;
    // Shown for `taskDoneSeconds` after a use that reached nothing (authored).
    Ref<SceneObject> nothingHereMark;
    // Moved to the item of each task done and played (authored; optional).
    Ref<ParticleEmitter> taskDoneBurst;
    float taskDoneSeconds = 0.8f;
    int taskDoneSound = 11;     // sound kind of the chime
    int nothingHereSound = 12;  // sound kind of the soft cue
    // The low-time alarm's caption, shown while it sounds (the player's captions).
    std::string alarmCaption = "caption.alarm";  // a string table key
    // "TASK 3/9": the task being played of the level's (authored; optional).
    Ref<UIText> text_taskCount;
    // What the baby calls for beside the main chain, and how long she waits (authored; optional).
    Ref<SceneObject> needPanel;
    Ref<UIText> text_need;

    // The baby's call (Velmo_ParallelNeed): shown with the seconds she still waits.
    void ShowNeed(const std::string& what, float secondsLeft);
    void HideNeed();
    const std::string& NeedText() const { return needShown; }

    void Show() override;

    void Button_PauseClicked();
    // The application going to the background (the window losing its focus)
    // pauses a running level behind the pause screen; coming back leaves the
    // resume to the player.
    void OnApplicationPause(bool pauseStatus);
    void StartTimerAlert();
    void StopTimerAlert();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // Whether the level is being played with nothing over the HUD (the mouse turns the view).
    bool PlayingOverBareHud() const;

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<VelmoScreen_GameplayHUD>& t);

private:
    void HidGoText();
    Routine PrintTimer();
    Routine TimeAlert_Delay(int generation);
    Routine PauseIfInBackground();
    void ShowLevelLabel();
    static void LockCursor(bool locked);
    void WatchTasks();
    void HoldAlertWhilePaused();
    void PlaySound(int kind) const;
    Routine ShowMark(Ref<SceneObject> mark, bool hidesInstruction, int generation);
    SceneObject* InstructionPanel() const;

    // Each StartTimerAlert adds a blinking chain; StopTimerAlert moves the
    // generation on, and a chain of an older generation ends at its next step.
    int alertGeneration = 0;
    bool alerting = false;
    Color timerColour{0, 0, 0, 1};  // the countdown's own colour, given back when the alert ends
    bool shownBefore = false;
    int seenPoint = -1;  // the sequencer's point index last seen
    // Where the task being played had its item last frame: the item may be
    // carried off or hidden by the very use that does the task.
    std::optional<Vector3> seenItemPosition;
    bool seenComplete = false;
    int seenMisses = 0;
    int tasksDone = 0;
    int countShown = -1, countOf = -1;  // what the task count shows
    std::string needShown;
    void ShowTaskCount();
    int markGeneration = 0;
    int missGeneration = 0;
    Ref<FirstPersonUse> use;
};
