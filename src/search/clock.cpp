// The wall clock and the input check: the only things outside the engine
// that a search looks at while it runs.
#include <poll.h>
#include <sys/time.h>

#include "search/search.h"

int64_t ReadClockMilliseconds() {
    timeval now;
    gettimeofday(&now, nullptr);
    return int64_t(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

// Whole milliseconds as well, so that differences of two readings come out
// as whole milliseconds (ElapsedCentiseconds relies on it).
double ReadClockSeconds() { return double(ReadClockMilliseconds()) / 1000.0; }

void LookForStop() {
    lastInputPoll = nodeCount;
    if (pollInput && InputPending()) stopSearch = 1;
    if (!pollClock) return;
    const int32_t hardStop = searchRequest.hardTimeLimit;
    if (hardStop > 0 && ReadClockMilliseconds() - searchStartMs >= hardStop) {
        stopSearch = 1;
        stoppedByClock = 1;
    }
    if (searchRequest.moveNow != nullptr && searchRequest.moveNow()) stopSearch = 1;
}

int InputPending() {
    pollfd input{};
    input.fd = 0;
    input.events = POLLIN;
    if (poll(&input, 1, 0) <= 0) return 0;
    // The end of input counts too: the command loop has to see it.
    return (input.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}
