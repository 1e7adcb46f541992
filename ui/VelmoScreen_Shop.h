#pragma once
// The nursery shop, on the vehicle catalogue: one entry at a time on a
// turntable that a drag turns (the drag-to-turn camera), with its name, its
// kind and its price or state. Previous and Next step through the catalogue,
// wrapping round; Buy takes the price from the balance and owns the entry (in
// one write), or, for an owned entry, puts it in play; with too few coins it
// says so and changes nothing. What is in play shows in the house (Velmo_ShopLook).
//
// Authored: the stage (camera, light and turntable; shown only with the shop)
// and the turntable, whose children are one model per catalogue entry in the
// catalogue's order.

#include <string>

#include "platform/scene/Component.h"
#include "ui/VelmoScreen.h"

class SceneObject;
class UIText;
template <typename T>
class TypeBuilder;

class VelmoScreen_Shop : public VelmoScreen {
public:
    Ref<SceneObject> stage;
    Ref<SceneObject> turntable;
    Ref<UIText> text_name;
    Ref<UIText> text_kind;
    Ref<UIText> text_price;
    Ref<UIText> text_buy;  // the Buy button's label: "BUY", "USE" or "IN USE"

    static constexpr const char* kTooFewCoins = "shop.too_few_coins";

    int Position() const { return position; }

    void OnEnable() override;
    void OnDisable() override;

    void Button_NextClicked();
    void Button_PreviousClicked();
    void Button_BuyClicked();
    void Button_BackClicked();

    static void Reflect(TypeBuilder<VelmoScreen_Shop>& t);

private:
    void ShowEntry();
    void Step(int by);
    Routine LabelBack();

    int position = 0;
};
