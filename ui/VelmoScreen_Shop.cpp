/*
 * Presents the catalogue one entry at a time and lets the player buy it or put it in play.
 * `position` is the shared index: it picks the catalogue entry and the turntable child that stands
 * for it, so both must keep the same order. Opening the screen switches the stage on, dresses the
 * models and calls ShowEntry, which redraws everything from the vehicles manager. Stepping, buying
 * and using change the state first and then call ShowEntry again.
 */
#include "ui/VelmoScreen_Shop.h"

#include <string>

#include "camera/MoveCamera.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/StringTable.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_VehiclesManager.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "tasks/Velmo_ShopLook.h"
#include "ui/Velmo_GUIManager.h"

VELMO_REGISTER_COMPONENT(VelmoScreen_Shop);

namespace {
void SetText(const Ref<UIText>& text, const std::string& value) {
    if (UIText* t = text.Get()) t->SetText(value);
}

void Feedback(int sound) {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(sound);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

// A kind outside this list gives an empty string, so the label goes blank instead of showing the
// raw category name. A new kind needs a line here as well as its text in the string table.
std::string KindName(const std::string& kind) {
    const char* key = kind == "Pram"      ? "shop.kind.pram"
                      : kind == "Outfit"  ? "shop.kind.outfit"
                      : kind == "Mobile"  ? "shop.kind.mobile"
                      : kind == "Picture" ? "shop.kind.picture"
                      : kind == "Cartoon" ? "shop.kind.cartoon"
                                          : nullptr;
    return key ? StringTable::Get().Text(key) : std::string();
}
}  // namespace

void VelmoScreen_Shop::Reflect(TypeBuilder<VelmoScreen_Shop>& t) {
    t.Inherit("VelmoScreen")
        .Field("stage", &VelmoScreen_Shop::stage)
        .Field("turntable", &VelmoScreen_Shop::turntable)
        .Field("text_name", &VelmoScreen_Shop::text_name)
        .Field("text_kind", &VelmoScreen_Shop::text_kind)
        .Field("text_price", &VelmoScreen_Shop::text_price)
        .Field("text_buy", &VelmoScreen_Shop::text_buy)
        .Op("Button_NextClicked", &VelmoScreen_Shop::Button_NextClicked)
        .Op("Button_PreviousClicked", &VelmoScreen_Shop::Button_PreviousClicked)
        .Op("Button_BuyClicked", &VelmoScreen_Shop::Button_BuyClicked)
        .Op("Button_BackClicked", &VelmoScreen_Shop::Button_BackClicked);
}

void VelmoScreen_Shop::OnEnable() {
    if (SceneObject* s = stage.Get()) {
        // The stage is switched on before its camera is looked up, and OnDisable looks the camera
        // up before switching the stage off, so both lookups run with the stage on. Dragging is
        // allowed only between the two.
        s->SetActive(true);
        if (MoveCamera* turn = s->GetComponentInChildren<MoveCamera>()) turn->canDrag = true;
    }
    // Each model wears its own entry's look, as the house will.
    const Velmo_VehiclesManager* shop = Velmo_VehiclesManager::Instance.Get();
    SceneObject* table = turntable.Get();
    // Stops at the shorter of the two lists, so a surplus model or a surplus entry is left alone.
    if (shop && table)
        for (int i = 0; i < shop->vehicleList.Count() && i < table->ChildCount(); ++i)
            Velmo_ShopLook::Apply(*table->GetChild(i), *shop->vehicleList.At(i));
    ShowEntry();
}

void VelmoScreen_Shop::OnDisable() {
    if (SceneObject* s = stage.Get()) {
        if (MoveCamera* turn = s->GetComponentInChildren<MoveCamera>()) turn->canDrag = false;
        s->SetActive(false);
    }
}

void VelmoScreen_Shop::ShowEntry() {
    Velmo_VehiclesManager* shop = Velmo_VehiclesManager::Instance.Get();
    const int count = shop ? shop->vehicleList.Count() : 0;
    if (count == 0) return;
    // `position` outlives closing the screen, so the shop reopens on the last entry viewed; an
    // index the catalogue no longer covers falls back to the first.
    if (position < 0 || position >= count) position = 0;
    const Velmo_Vehicle& entry = *shop->vehicleList.At(position);
    if (SceneObject* table = turntable.Get())
        for (int i = 0; i < table->ChildCount(); ++i) {
            // Exactly the child at `position` is left on. Its videos are enabled and played after
            // it is switched on, and this happens again on every redraw, such as after a purchase.
            SceneObject* model = table->GetChild(i);
            model->SetActive(i == position);
            if (i == position)
                for (VideoPlayer* video : model->GetComponentsInChildren<VideoPlayer>(true)) {
                    video->SetEnabled(true);
                    video->Play();
                }
        }
    StringTable& strings = StringTable::Get();
    // An item's name is a catalogue key, or a text shown as written.
    SetText(text_name, StringTable::LooksLikeKey(entry.vehicleName)
                           ? strings.Text(entry.vehicleName)
                           : entry.vehicleName);
    SetText(text_kind, KindName(entry.vehicleCategoryName));
    const bool owned = shop->IsOwned(position);
    // The manager keeps the entry in play per kind, so an entry is compared only with the one of
    // its own category; a pram in play does not affect an outfit's label.
    const bool inUse = shop->InUse(entry.vehicleCategoryName) == position;
    // An entry priced 250 reads "● 250" until it is owned. The button tests `inUse` before
    // `owned`, because an entry that is both must read as in use.
    SetText(text_price,
            owned ? strings.Text("shop.owned") : "● " + std::to_string(entry.vehiclePrice));
    SetText(text_buy, strings.Text(inUse ? "shop.in_use" : owned ? "shop.use" : "shop.buy"));
}

void VelmoScreen_Shop::Step(int by) {
    Velmo_VehiclesManager* shop = Velmo_VehiclesManager::Instance.Get();
    const int count = shop ? shop->vehicleList.Count() : 0;
    if (count == 0) return;
    // C++ keeps the sign of the left operand in %, hence the added `count`. With 5 entries, back
    // from 0 gives (-1 + 5) % 5 = 4, and on from 4 gives 5 % 5 = 0.
    position = ((position + by) % count + count) % count;
    ShowEntry();
    Feedback(static_cast<int>(SoundType::BUTTON));
}

void VelmoScreen_Shop::Button_NextClicked() {
    Step(1);
}

void VelmoScreen_Shop::Button_PreviousClicked() {
    Step(-1);
}

void VelmoScreen_Shop::Button_BuyClicked() {
    Velmo_VehiclesManager* shop = Velmo_VehiclesManager::Instance.Get();
    if (!shop) return;
    using R = Velmo_VehiclesManager::BuyResult;
    // Buy is tried whatever the button says, and its result picks the action. A purchase alone
    // does not put the entry in play here: that takes a second click, which returns AlreadyOwned
    // and leads to Use.
    switch (shop->Buy(position)) {
        case R::Bought:
            Feedback(static_cast<int>(SoundType::Coins));
            break;
        case R::AlreadyOwned:
            shop->Use(position);
            Feedback(static_cast<int>(SoundType::BUTTON));
            break;
        case R::TooFewCoins:
            Feedback(12);
            // Returns without ShowEntry, which would overwrite this message at once. LabelBack
            // restores the label later; if the screen is not active no routine starts, and the
            // next ShowEntry restores it.
            SetText(text_buy, StringTable::Get().Text(kTooFewCoins));
            if (Owner().ActiveInHierarchy()) StartRoutine(LabelBack());
            return;
        case R::NoSuchItem:
            return;
    }
    ShowEntry();
}

Routine VelmoScreen_Shop::LabelBack() {
    // Counts real seconds, so a stopped or slowed game clock does not hold the message up.
    // ShowEntry then draws whichever entry is current, so a step made during the wait is kept.
    co_await WaitForSecondsRealtime(1.5);
    ShowEntry();
}

void VelmoScreen_Shop::Button_BackClicked() {
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) gui->Back();
    Feedback(static_cast<int>(SoundType::BUTTON));
}
