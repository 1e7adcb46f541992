#pragma once
// What the page's own tests (and a developer's console) ask the running game
// through velmo_probe: the screen's buttons, the stored preferences and
// whether an advert covers the game (platform/web's WebProbe), and, in a
// level, its instruction, whether it is won or lost, where the current item
// is from the camera and the next stop of the way there. The way is the
// autopilot's own (NavRoute), so the page's touch player and the native
// pilot walk and aim alike. Read only; built into the browser build alone.

#include <string>

#include "platform/firstperson/NavRoute.h"

class Engine;
class WebApp;

class WebTestProbe {
public:
    // The JSON text of the page's view of the game now.
    std::string Describe(Engine& engine, const WebApp& app);

private:
    NavRoute way;  // kept between probes: planned again for a new item
};
