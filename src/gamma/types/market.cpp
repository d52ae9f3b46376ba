/*
 * Holds the single explicit instantiation of Market's out-of-line JSON codec.
 */
#include "gamma/types/market.hpp"

template struct qv::gamma::detail::OutOfLineCodec<qv::gamma::Market>;
