/*
 * Answers the platform's ending signal from the SignalNote given to its constructor.
 */
#include "platform/platform.hpp"

#include "platform/process.hpp"

namespace orva {

// Asks the note on each call, never caching, so a signal noted later shows at once.
int Platform::ending_signal() const { return note_.signal(); }

}  // namespace orva
