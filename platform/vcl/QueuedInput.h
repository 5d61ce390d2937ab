#pragma once
// Input that arrives while a loop reads the queue ahead waits in the queue, and is handled by the
// input translator's own steps when the queue's drain takes it out.
#include "platform/vcl/Messages.h"

#include <functional>

namespace vcl {

// Queues input that arrived during a look-ahead, with its key state, as ProcessRetrievedMessage
// does; when the drain takes it out, `handle` handles it (the translator's steps around the
// message: a press in hand while it runs, a release that ends its press), while a look-ahead
// that takes it out gets the message alone.
void QueueInput(const MSG& msg, std::function<void(MSG&)> handle);

} // namespace vcl
