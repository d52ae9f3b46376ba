// Decoding speed of the largest Gamma answers: a list of 1,000 markets and a
// list of events carrying markets, read into records and written back to the
// free-form values the Python record classes hold. Prints MB/s and
// microseconds per record.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "gamma/types.hpp"
#include "json/json.hpp"

namespace {

using namespace qv;
using gamma::Event;
using gamma::Market;
using gamma::MarketToken;
using gamma::SeriesInfo;
using gamma::Tag;

// ---- a seeded generator of realistic answers -------------------------------

class Gen {
 public:
  // The seed fixes the whole sequence of draws, so every run builds the same answer text and times
  // the same input.
  explicit Gen(std::uint64_t seed) : rng_(seed) {}

  bool chance(int percent) { return int(rng_() % 100) < percent; }
  // Both ends are included: between(1, 3) takes rng_() % 3, an offset of 0 to 2, and returns 1 to
  // 3; hi must not be below lo.
  int between(int lo, int hi) { return lo + int(rng_() % unsigned(hi - lo + 1)); }
  // Gives "0x" and n hex digits, so hex(40) is 42 characters long.
  std::string hex(int n) {
    static const char d[] = "0123456789abcdef";
    std::string s = "0x";
    for (int i = 0; i < n; ++i) s += d[rng_() & 15];
    return s;
  }
  // Some of the words hold quote marks or non-ASCII bytes, so the string writer and reader meet
  // escapes and multi-byte UTF-8, not only plain ASCII.
  std::string words(int n) {
    static const char* w[] = {"rain", "Lisbon", "final", "score", "above", "June", "turnout", "\"quoted\"",
                              "city", "record", "café", "over", "under", "by", "the", "2031"};
    std::string s;
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      s += w[rng_() % std::size(w)];
    }
    return s;
  }
  // Dividing by 97 gives fractional figures up to about 1,030,927. price() gives 0 to 0.999 in
  // steps of 0.001.
  double figure() { return double(rng_() % 100000000) / 97.0; }
  double price() { return double(rng_() % 1000) / 1000.0; }

  std::mt19937_64& rng() { return rng_; }

 private:
  std::mt19937_64 rng_;
};

// Fills one member by its type; optional members are present nine times in
// ten, like the service's answers.
void fill(Gen& g, std::string& s) { s = g.words(g.between(1, 6)); }
void fill(Gen& g, double& d) { d = g.figure(); }
void fill(Gen& g, bool& b) { b = g.chance(50); }
void fill(Gen& g, std::int64_t& i) { i = g.between(-5, 100000); }
void fill(Gen& g, std::uint64_t& u) { u = std::uint64_t(g.between(0, 100000)); }
// Free-form members get a small nested object: a one-entry "rates" array, an unsigned "min_size"
// of 5 to 100 and a "max_spread" of 0 to 9.99.
void fill(Gen& g, json::Value& v) {
  json::Value rate = json::Value::object();
  rate.insert("asset_address", json::Value(g.hex(40)));
  rate.insert("rewards_daily_rate", json::Value(double(g.between(1, 50))));
  json::Value rates = json::Value::array();
  rates.push_back(std::move(rate));
  v = json::Value::object();
  v.insert("rates", std::move(rates));
  v.insert("min_size", json::Value::u64(std::uint64_t(g.between(5, 100))));
  v.insert("max_spread", json::Value(g.price() * 10));
}
// Declared ahead because filling is mutually recursive: fill_record calls fill on each member, and
// the overloads for nested records call fill_record again.
template <class R>
void fill_record(Gen& g, R& rec);
void fill(Gen& g, MarketToken& t) { fill_record(g, t); }
void fill(Gen& g, Tag& t) { fill_record(g, t); }
void fill(Gen& g, SeriesInfo& s) { fill_record(g, s); }
void fill(Gen& g, Market& m) { fill_record(g, m); }
// The record is freshly default-constructed in make_answer, so the one time in ten that nothing is
// emplaced leaves the member absent.
template <class T>
void fill(Gen& g, std::optional<T>& o) {
  if (g.chance(90)) fill(g, o.emplace());
}
// Element counts by type: tokens always 2, tags 1 to 3, markets 1 to 4, strings 0 to 2, any other
// type 1.
template <class T>
void fill(Gen& g, std::vector<T>& v) {
  int n = 1;
  if constexpr (std::is_same_v<T, MarketToken>) n = 2;
  if constexpr (std::is_same_v<T, Tag>) n = g.between(1, 3);
  if constexpr (std::is_same_v<T, Market>) n = g.between(1, 4);
  if constexpr (std::is_same_v<T, std::string>) n = g.between(0, 2);
  v.resize(std::size_t(n));
  for (T& e : v) fill(g, e);
}
template <class R>
void fill_record(Gen& g, R& rec) {
  std::apply([&](const auto&... f) { (fill(g, rec.*(f.member)), ...); }, R::json_record().fields);
}

// The answer's text: members in declaration order, absent ones left out,
// nested markets the same way, and a few undeclared members.
template <class R>
void emit(Gen& g, const R& rec, std::string& out);
// Nested market lists go through emit, so they too leave out absent members and gain undeclared
// ones. Every other value is written through to_value and write_compact.
template <class M>
void emit_value(Gen& g, const M& m, std::string& out) {
  if constexpr (std::is_same_v<M, std::vector<Market>>) {
    out += '[';
    for (std::size_t i = 0; i < m.size(); ++i) {
      if (i) out += ',';
      emit(g, m[i], out);
    }
    out += ']';
  } else {
    json::write_compact(json::to_value(m), out);
  }
}
template <class R>
void emit(Gen& g, const R& rec, std::string& out) {
  out += '{';
  bool first = true;
  auto member = [&](const auto& f) {
    const auto& m = rec.*(f.member);
    // The requires test holds only for types with has_value(), so only absent optionals are left
    // out. Vectors and plain members are always written.
    if constexpr (requires { m.has_value(); }) {
      if (!m) return;
    }
    if (!first) out += ',';
    first = false;
    json::write_string(f.key, out);
    out += ':';
    emit_value(g, m, out);
  };
  std::apply([&](const auto&... f) { (member(f), ...); }, R::json_record().fields);
  // Each extra member appears with chance one half and carries arrays, objects and null, so the
  // reader has to skip undeclared keys of every shape.
  if (g.chance(50)) out += R"(,"umaResolutionHistory":[{"status":"proposed","at":1767225600},{"x":null}])";
  if (g.chance(50)) out += R"(,"imageOptimized":{"id":"77","imageUrlOptimized":"https://img.example/o.webp"})";
  out += '}';
}

// Records are generated and then thrown away; only their JSON text, one array of n records, is
// kept.
template <class R>
std::string make_answer(Gen& g, int n) {
  std::string out = "[";
  for (int i = 0; i < n; ++i) {
    if (i) out += ',';
    R rec;
    fill_record(g, rec);
    emit(g, rec, out);
  }
  out += ']';
  return out;
}

// ---- timing -----------------------------------------------------------------

template <class F>
double seconds(int rounds, F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

// The write pass converts the records from the last read back to values. The sum of member counts
// goes into sink, so the conversion's results are used.
template <class R>
void run(const char* name, const std::string& body, int rounds) {
  std::vector<R> records;
  std::size_t sink = 0;
  const double read = seconds(rounds, [&] {
    auto r = json::read_document<std::vector<R>>(body);
    if (!r) {
      std::printf("error: %s\n", r.error().to_string().c_str());
      std::exit(1);
    }
    records = std::move(r).value();
  });
  const double write = seconds(rounds, [&] {
    for (const R& rec : records) sink += json::to_value(rec).as_object().size();
  });
  // Worked example: a 5 MB body read in 0.01 s gives 500 MB/s, and with 1,000 records 10 us per
  // record.
  const double n = double(records.size());
  std::printf("%-8s %5zu records, %6.2f MB: read %7.1f MB/s, %7.2f us/record; write %7.2f us/record\n", name,
              records.size(), double(body.size()) / 1e6, double(body.size()) / read / 1e6, read / n * 1e6,
              write / n * 1e6);
  if (sink == 0) std::exit(1);
}

}  // namespace

int main() {
  // The markets and events answers draw from one generator in turn, so building them in the other
  // order would change both texts.
  Gen g(20310401);
  const std::string markets = make_answer<Market>(g, 1000);
  const std::string events = make_answer<Event>(g, 300);
  run<Market>("markets", markets, 20);
  run<Event>("events", events, 20);
  return 0;
}
