// Reading speed of the JSON layer over a large array of trade-like records.
// Prints MB/s for the typed reader and for free-form values.
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace {

using qv::json::field;

enum class Side { Buy, Sell, Unknown };
constexpr auto json_enum(Side) {
  return qv::json::enum_words({{"BUY", Side::Buy}, {"SELL", Side::Sell}}, Side::Unknown);
}

struct Trade {
  std::string proxy_wallet;
  Side side = Side::Buy;
  std::string asset;
  std::string condition_id;
  double size = 0;
  double price = 0;
  int64_t timestamp = 0;
  std::string title;
  std::string slug;
  std::optional<std::string> icon;
  std::string event_slug;
  std::string outcome;
  uint32_t outcome_index = 0;
  std::optional<std::string> name;
  std::optional<std::string> pseudonym;
  std::optional<std::string> bio;
  std::optional<std::string> profile_image;
  std::optional<std::string> profile_image_optimized;
  std::string transaction_hash;
  std::optional<bool> verified;
  static constexpr auto json_record() {
    return qv::json::record(
        "Trade", field("proxyWallet", &Trade::proxy_wallet), field("side", &Trade::side),
        field("asset", &Trade::asset), field("conditionId", &Trade::condition_id), field("size", &Trade::size),
        field("price", &Trade::price), field("timestamp", &Trade::timestamp), field("title", &Trade::title),
        field("slug", &Trade::slug), field("icon", &Trade::icon), field("eventSlug", &Trade::event_slug),
        field("outcome", &Trade::outcome), field("outcomeIndex", &Trade::outcome_index),
        field("name", &Trade::name), field("pseudonym", &Trade::pseudonym), field("bio", &Trade::bio),
        field("profileImage", &Trade::profile_image),
        field("profileImageOptimized", &Trade::profile_image_optimized),
        field("transactionHash", &Trade::transaction_hash), field("verified", &Trade::verified));
  }
};

std::string hex(std::mt19937_64& rng, int n) {
  static const char d[] = "0123456789abcdef";
  std::string s = "0x";
  for (int i = 0; i < n; ++i) s += d[rng() & 15];
  return s;
}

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

template <class F>
double mb_per_s(const std::string& body, int rounds, F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) f();
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return double(body.size()) * rounds / secs / 1e6;
}

}  // namespace

int main() {
  const std::string body = make_body(50000);
  std::printf("body: %.2f MB, 50000 records of 20 fields\n", double(body.size()) / 1e6);
  size_t sink = 0;
  double typed = mb_per_s(body, 20, [&] {
    auto r = qv::json::read_document<std::vector<Trade>>(body);
    if (!r.ok()) {
      std::printf("error: %s\n", r.error().to_string().c_str());
      std::exit(1);
    }
    sink += r->size();
  });
  double free_form = mb_per_s(body, 10, [&] {
    auto r = qv::json::parse_value(body);
    sink += r.ok() ? r->as_array().size() : 0;
  });
  double utf8 = mb_per_s(body, 50, [&] { sink += qv::json::valid_utf8_prefix(body); });
  auto v = qv::json::parse_value(body);
  std::string out;
  double write = mb_per_s(body, 10, [&] {
    out.clear();
    qv::json::write_compact(*v, out);
    sink += out.size();
  });
  std::printf("read_document<vector<Trade>>: %8.1f MB/s\n", typed);
  std::printf("parse_value:                  %8.1f MB/s\n", free_form);
  std::printf("utf-8 validation:             %8.1f MB/s\n", utf8);
  std::printf("write_compact:                %8.1f MB/s (of input size)\n", write);
  return sink == 0;
}
