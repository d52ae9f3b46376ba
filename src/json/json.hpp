// The whole JSON layer in one include.
#pragma once

#include "json/format.hpp"
#include "json/parse.hpp"
#include "json/reader.hpp"
#include "json/record.hpp"
#include "json/utf8.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"
