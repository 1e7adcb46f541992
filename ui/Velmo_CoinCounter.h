#pragma once
// The player's coin balance on a screen ("● 1240"). It shows the balance at
// once when it appears; when the balance grows while it is shown it counts up
// over `countSeconds` of real time with a bump of its scale and the Coins
// sound, so credited coins (a won level, the daily gift) are seen arriving. A
// fall (a purchase, a revive) shows at once.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

class UIText;
template <typename T>
class TypeBuilder;

class Velmo_CoinCounter : public Component {
public:
    Ref<UIText> text_coins;  // empty: the text on this object
    float countSeconds = 0.6f;
    float bumpScale = 1.2f;

    // The balance the text shows now.
    int Shown() const { return shown; }
    // The counter's middle on its canvas, where flying coins end.
    Vector2 CanvasMiddle() const;

    void OnEnable() override;
    void Update() override;

    static void Reflect(TypeBuilder<Velmo_CoinCounter>& t);

private:
    void Write(int value);
    void Bump();

    int shown = 0;
    int from = 0;
    int target = 0;
    float counting = -1.0f;  // real seconds into the count; below 0: none
};
