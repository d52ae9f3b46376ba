/*
 * Builds the Event codec once, for the extern declaration in event.hpp.
 */
#include "gamma/types/event.hpp"

template struct qv::gamma::detail::OutOfLineCodec<qv::gamma::Event>;
