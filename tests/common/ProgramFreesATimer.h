#pragma once
// A program freeing a timer that its holder hands out through a public accessor: by Free or by a
// plain delete; outside any event, from the timer's own tick (the program's code chained after
// the holder's handler) or from a handler the holder's road calls. The tables of such timers run
// every way.
#include "platform/vcl/Controls.h"

#include <string>
#include <utility>
#include <vector>

namespace timerfree {

enum class When { OutsideAnyEvent, InItsOwnTick, InAHandler };

struct Way {
    bool plainDelete;
    When when;
    std::string name;
};

// Every way; handler names the handler of the rows that free from one.
inline std::vector<Way> Ways(const std::string& handler)
{
    const std::pair<When, std::string> whens[] = {{When::OutsideAnyEvent, "outside any event"},
                                                  {When::InItsOwnTick, "in its own tick"},
                                                  {When::InAHandler, "in " + handler}};
    std::vector<Way> ways;
    for (const bool plainDelete : {false, true})
        for (const auto& [when, how] : whens)
            ways.push_back({plainDelete, when, (plainDelete ? "deleted " : "freed ") + how});
    return ways;
}

// Frees the timer the first time it is called, as the way says.
template <class Timer>
class Freeing {
public:
    Freeing(Timer* timer, const Way& way) : timer_(timer), plainDelete_(way.plainDelete) {}
    Freeing(const Freeing&) = delete;
    Freeing& operator=(const Freeing&) = delete;
    void operator()()
    {
        if (std::exchange(freed_, true))
            return;
        if (plainDelete_)
            delete timer_;
        else
            timer_->Free();
    }
    bool Freed() const { return freed_; }
    // The timer's own handler runs first, then the free.
    void AfterItsOwnTick()
    {
        const TNotifyEvent own = timer_->OnTimer();
        timer_->SetOnTimer(TNotifyEvent([own, this](rtl::TObject* sender) {
            own(sender);
            (*this)();
        }));
    }

private:
    Timer* timer_;
    bool plainDelete_;
    bool freed_ = false;
};

} // namespace timerfree
