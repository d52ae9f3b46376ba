// Every Gamma record, for callers that want them all.
#pragma once

#include "gamma/types/comment.hpp"
#include "gamma/types/count.hpp"
#include "gamma/types/event.hpp"
#include "gamma/types/market.hpp"
#include "gamma/types/search.hpp"
#include "gamma/types/series.hpp"
#include "gamma/types/series_info.hpp"
#include "gamma/types/sports.hpp"
#include "gamma/types/tag.hpp"
#include "gamma/types/user.hpp"
