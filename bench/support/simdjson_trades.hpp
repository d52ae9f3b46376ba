// A peer reader for json_read_bench: simdjson's On-Demand API reading a trade
// list into the same qv::data::Trade the typed reader fills, with the same
// rules (any key order, undeclared keys skipped, a declared key twice or a
// required one missing is an error). Built only when simdjson is installed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/records.hpp"

namespace bench {

class SimdjsonTrades {
 public:
  // The body is copied once into simdjson's padded buffer (not timed).
  explicit SimdjsonTrades(std::string_view body);
  ~SimdjsonTrades();
  SimdjsonTrades(const SimdjsonTrades&) = delete;
  SimdjsonTrades& operator=(const SimdjsonTrades&) = delete;

  // Reads the whole body; false (with the reason in error) on any failure.
  bool read(std::vector<qv::data::Trade>& out, std::string& error);
  static const char* kernel();

 private:
  struct State;
  State* s_;
};

}  // namespace bench
