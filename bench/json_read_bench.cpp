// Reading speed of the JSON layer over trade lists shaped like the data
// service's answers, read into the service's own qv::data::Trade.
//
// Every contender runs in blocks of reads; each round runs every contender
// once, in a shuffled order, and a ratio is the median of the per-round
// ratios, so a busy machine slows both sides of a ratio alike. When simdjson
// is installed its On-Demand reader fills the same struct as the peer.
//
//   json_read_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/records.hpp"
#include "json/json.hpp"
#ifdef QV_BENCH_SIMDJSON
#include "support/simdjson_trades.hpp"
#endif

namespace {

using qv::data::Trade;
using Clock = std::chrono::steady_clock;

std::string hex(std::mt19937_64& rng, int n) {
  static const char d[] = "0123456789abcdef";
  std::string s = "0x";
  for (int i = 0; i < n; ++i) s += d[rng() & 15];
  return s;
}

// Trades as the service sends them, plus an escaped title, a field the
// record does not declare and a nested value to skip.
std::string make_body(int records) {
  std::mt19937_64 rng(42);
  std::string s = "[";
  for (int i = 0; i < records; ++i) {
    if (i) s += ',';
    char num[64];
    s += "{\"proxyWallet\":\"" + hex(rng, 40) + "\",\"side\":\"" + (rng() & 1 ? "BUY" : "SELL") + "\"";
    s += ",\"asset\":\"" + std::to_string(rng()) + std::to_string(rng()) + "\"";
    s += ",\"conditionId\":\"" + hex(rng, 64) + "\"";
    std::snprintf(num, sizeof num, ",\"size\":%.4f,\"price\":%.3f", double(rng() % 1000000) / 97.0,
                  double(rng() % 1000) / 1000.0);
    s += num;
    s += ",\"timestamp\":" + std::to_string(1700000000 + i);
    s += ",\"title\":\"Will the \\\"quoted\\\" event happen by June " + std::to_string(i % 30) + "?\"";
    s += ",\"slug\":\"will-the-event-happen-" + std::to_string(i) + "\"";
    s += ",\"icon\":\"https://example.invalid/icons/" + std::to_string(i % 97) + ".png\"";
    s += ",\"eventSlug\":\"event-" + std::to_string(i % 500) + "\",\"outcome\":\"Yes\",\"outcomeIndex\":" +
         std::to_string(i & 1);
    s += ",\"name\":\"trader" + std::to_string(i % 1000) + "\",\"pseudonym\":\"Calm-Lake\",\"bio\":\"\"";
    s += ",\"profileImage\":null,\"profileImageOptimized\":null";
    s += ",\"transactionHash\":\"" + hex(rng, 64) + "\",\"verified\":" + (i % 3 ? "false" : "null");
    s += ",\"undeclared\":{\"a\":[1,2,{\"b\":null}]}}";
  }
  s += "]";
  return s;
}

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "error: %s\n", what.c_str());
  std::exit(1);
}

struct Contender {
  std::string name;
  int block;                   // runs per timed block
  std::function<void()> run;   // one read of the body
  std::vector<double> secs;    // seconds per run, one entry per round
};

// Runs every contender once per round, in a fresh shuffled order each round.
void interleave(std::vector<Contender>& cs, int rounds, std::mt19937& rng) {
  for (auto& c : cs) c.run();  // warm-up: caches, allocator, lazy tables
  std::vector<std::size_t> order(cs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int r = 0; r < rounds; ++r) {
    std::shuffle(order.begin(), order.end(), rng);
    for (std::size_t i : order) {
      Contender& c = cs[i];
      auto t0 = Clock::now();
      for (int k = 0; k < c.block; ++k) c.run();
      c.secs.push_back(std::chrono::duration<double>(Clock::now() - t0).count() / c.block);
    }
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Speed of a relative to b, round by round: time(b) / time(a).
[[maybe_unused]] std::vector<double> speed_ratios(const Contender& a, const Contender& b) {
  std::vector<double> r;
  for (std::size_t i = 0; i < a.secs.size(); ++i) r.push_back(b.secs[i] / a.secs[i]);
  return r;
}

void print_rows(const std::vector<Contender>& cs, std::size_t bytes) {
  std::printf("  %-40s %10s %10s\n", "", "median ms", "MB/s");
  for (const auto& c : cs) {
    const double s = median(c.secs);
    std::printf("  %-40s %10.3f %10.1f\n", c.name.c_str(), s * 1e3, double(bytes) / s / 1e6);
  }
}

[[maybe_unused]] void print_ratio(const char* what, std::vector<double> r) {
  std::sort(r.begin(), r.end());
  std::printf("  %-40s %10.2f   (median of per-round ratios; rounds %.2f to %.2f)\n", what, median(r), r.front(), r.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  std::mt19937 rng(7);
  std::size_t sink = 0;

  auto typed = [&sink](const std::string& body) {
    return [&sink, &body] {
      auto r = qv::json::read_document<std::vector<Trade>>(body);
      if (!r.ok()) die(r.error().to_string());
      sink += r->size();
    };
  };

  for (int records : {5000, 50000}) {
    const std::string body = make_body(records);
    const int block = records >= 50000 ? 2 : 10;
    std::printf("%d trades, %.2f MB; %d rounds in shuffled order, blocks of %d reads\n", records,
                double(body.size()) / 1e6, rounds, block);
    std::vector<Contender> cs;
    cs.push_back({"typed reader -> vector<Trade>", block, typed(body), {}});
#ifdef QV_BENCH_SIMDJSON
    bench::SimdjsonTrades simd(body);
    cs.push_back({"simdjson On-Demand -> vector<Trade>", block,
                  [&] {
                    std::vector<Trade> out;
                    std::string err;
                    if (!simd.read(out, err)) die("simdjson: " + err);
                    sink += out.size();
                  },
                  {}});
#endif
    if (records == 5000) {
      cs.push_back({"parse_value (free-form tree)", block / 2,
                    [&] {
                      auto r = qv::json::parse_value(body);
                      if (!r.ok()) die(r.error().to_string());
                      sink += r->as_array().size();
                    },
                    {}});
      cs.push_back({"utf-8 validation", block * 4, [&] { sink += qv::json::valid_utf8_prefix(body); }, {}});
    }
    interleave(cs, rounds, rng);
    print_rows(cs, body.size());
#ifdef QV_BENCH_SIMDJSON
    print_ratio("typed reader / simdjson On-Demand, speed", speed_ratios(cs[0], cs[1]));
    std::printf("  (goal: at least 1.0; 0.80-0.86 before the reader was reworked)\n");
    std::printf("  simdjson kernels: %s\n", bench::SimdjsonTrades::kernel());
#else
    std::printf("  (simdjson not installed at build time: no peer row)\n");
#endif
    std::printf("\n");
  }

  // Writing, for the record: a tree back to compact text.
  {
    const std::string body = make_body(5000);
    auto v = qv::json::parse_value(body);
    std::string out;
    std::vector<Contender> cs;
    cs.push_back({"write_compact (MB/s of input size)", 5,
                  [&] {
                    out.clear();
                    qv::json::write_compact(*v, out);
                    sink += out.size();
                  },
                  {}});
    interleave(cs, rounds, rng);
    print_rows(cs, body.size());
  }
  return sink == 0;  // the results are used, so no read is optimised away
}
