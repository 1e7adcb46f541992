#pragma once
// An event of a simulated ad SDK's object ("loaded", "closed"...) that the
// game attaches handlers to with `+=`. The handler list is shared with the
// simulation's queued deliveries, so an advert that is still on screen can
// raise its events after the game has dropped the object that started it.

#include <functional>
#include <memory>
#include <vector>

template <typename... Args>
class AdSdkEvent {
public:
    using Handler = std::function<void(Args...)>;

    AdSdkEvent() : handlers(std::make_shared<std::vector<Handler>>()) {}
    AdSdkEvent(const AdSdkEvent&) = delete;
    AdSdkEvent& operator=(const AdSdkEvent&) = delete;

    AdSdkEvent& operator+=(Handler handler) {
        if (handler) handlers->push_back(std::move(handler));
        return *this;
    }

    // A call that raises the event later, whatever happens to its owner meanwhile.
    std::function<void(Args...)> Raiser() const {
        return [list = handlers](Args... args) {
            const std::vector<Handler> snapshot = *list;  // a handler may attach more
            for (const Handler& h : snapshot) h(args...);
        };
    }

private:
    std::shared_ptr<std::vector<Handler>> handlers;
};
