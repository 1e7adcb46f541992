/*
 * Polls the stored coin balance each frame and turns a rise into a running count, a fall into an
 * immediate rewrite. OnEnable sets the state Update works from, since Update reacts only when the
 * balance differs from the last one it saw. Both put the number on screen through Write, which
 * also keeps the value the next count starts from.
 */
#include "ui/Velmo_CoinCounter.h"

#include <algorithm>
#include <string>

#include "platform/animation/Tween.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "services/KQSoundManager.h"

VELMO_REGISTER_COMPONENT(Velmo_CoinCounter);

void Velmo_CoinCounter::Reflect(TypeBuilder<Velmo_CoinCounter>& t) {
    t.Field("text_coins", &Velmo_CoinCounter::text_coins)
        .Field("countSeconds", &Velmo_CoinCounter::countSeconds)
        .Field("bumpScale", &Velmo_CoinCounter::bumpScale);
}

Vector2 Velmo_CoinCounter::CanvasMiddle() const {
    const UIRect* rect = GetComponent<UIRect>();
    return rect ? rect->CanvasRect().Center() : Vector2{};
}

void Velmo_CoinCounter::Write(int value) {
    shown = value;
    UIText* text = text_coins.Get();
    if (!text) text = GetComponent<UIText>();
    const std::string line = "● " + std::to_string(value);
    if (text && text->text != line) text->SetText(line);
}

void Velmo_CoinCounter::OnEnable() {
    // Drops a count cut short by disabling; the scale is reset below for the same reason, as a
    // bump may have stopped half-way.
    counting = -1.0f;
    target = Velmo_AppDataManager::COINS();
    Write(target);
    GetTransform().localScale = Vector3(1, 1, 1);
}

void Velmo_CoinCounter::Bump() {
    Transform& t = GetTransform();
    t.localScale = Vector3(bumpScale, bumpScale, 1);
    Tweens::Scale(t, Vector3(1, 1, 1), 0.25f).SetRealTime(true);
}

void Velmo_CoinCounter::Update() {
    const int balance = Velmo_AppDataManager::COINS();
    if (balance != target) {
        // Compared with the number on screen, not with the old target: at 150 on the way from 100
        // to 200, a balance of 180 starts a new count from 150, while 120 is written at once.
        if (balance > shown) {
            from = shown;
            counting = 0.0f;
            Bump();
            if (KQSoundManager* sounds = KQSoundManager::Instance.Get())
                sounds->Play(SoundType::Coins);
        } else {
            counting = -1.0f;
            Write(balance);
        }
        target = balance;
    }
    if (counting < 0.0f) return;
    counting += Time::UnscaledDeltaTime();
    const float share = countSeconds > 0.0f ? std::min(1.0f, counting / countSeconds) : 1.0f;
    // Half-way from 100 to 200 the share is 0.5 and the text reads 150; a share of 1 gives exactly
    // the target.
    const long long value =
        from + static_cast<long long>(static_cast<double>(target - from) * share);
    Write(static_cast<int>(value));
    if (share >= 1.0f) counting = -1.0f;
}
