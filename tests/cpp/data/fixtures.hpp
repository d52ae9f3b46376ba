// Small answers of the data service, written for these tests.
#pragma once

namespace qv::data::fixtures {

// Two positions in object form. The first carries keys outside the position record
// (grossInitialValue, entryFeesUsdc and a nested extra object); the second leaves out icon,
// eventSlug and endDate and sets outcomeIndex to 4294967295, the largest value a u32 holds.
inline constexpr const char* kPositions = R"([
 {"proxyWallet":"0x7a1c","asset":"5512","conditionId":"0xc0de","size":120.5,"avgPrice":0.42,
  "initialValue":50.61,"grossInitialValue":51,"entryFeesUsdc":0.39,"currentValue":60.25,
  "cashPnl":9.64,"percentPnl":19.05,"totalBought":120.5,"realizedPnl":0,
  "percentRealizedPnl":0,"curPrice":0.5,"redeemable":false,"mergeable":true,
  "title":"Rain in Lisbon on Friday?","slug":"rain-lisbon-friday","icon":"https://img.example/r.png",
  "eventSlug":"lisbon-weather","outcome":"Yes","outcomeIndex":0,"oppositeOutcome":"No",
  "oppositeAsset":"5513","endDate":"2031-05-02","negativeRisk":false,"extra":{"ignored":[1,2]}},
 {"proxyWallet":"0x7a1c","asset":"9001","conditionId":"0xbeef","size":3,"avgPrice":0.9,
  "initialValue":2.7,"currentValue":2.85,"cashPnl":0.15,"percentPnl":5.5,"totalBought":3,
  "realizedPnl":-1.25,"percentRealizedPnl":-4,"curPrice":0.95,"redeemable":true,
  "mergeable":false,"title":"T","slug":"t","outcome":"No","outcomeIndex":4294967295,
  "oppositeOutcome":"Yes","oppositeAsset":"9000","negativeRisk":true}
])";

// The value answer is a one-element list, not a bare object.
inline constexpr const char* kValue = R"([{"user":"0x7a1c","value":1234.5}])";

// One closed position whose icon is null and which also sends size and percentPnl, keys the closed
// record does not need.
inline constexpr const char* kClosedPositions = R"([
 {"proxyWallet":"0x7a1c","asset":"77","conditionId":"0xc1","avgPrice":0.31,"totalBought":200,
  "realizedPnl":138,"curPrice":1,"timestamp":1767225600,"title":"Final score over 2.5?",
  "slug":"final-over","icon":null,"outcome":"Over","outcomeIndex":1,"oppositeOutcome":"Under",
  "oppositeAsset":"78","size":9,"percentPnl":3}
])";

// The traded count comes as a single object, not as a list.
inline constexpr const char* kTraded = R"({"user":"0x7a1c","traded":12})";

// The first trade has a negative timestamp, an empty bio and a null profileImage. The second
// writes its side in lower case and its timestamp as 9223372036854775807, the largest i64, and
// leaves out the profile keys.
inline constexpr const char* kTrades = R"([
 {"proxyWallet":"0x55","side":"BUY","asset":"101","conditionId":"0xa1","size":2,"price":0.61,
  "timestamp":-5,"title":"Election turnout above 60%?","slug":"turnout","outcome":"Yes",
  "outcomeIndex":0,"name":"mika","pseudonym":"Quiet-Heron","bio":"","profileImage":null,
  "transactionHash":"0xfeed","usdcSize":1.22},
 {"proxyWallet":"0x56","side":"buy","asset":"102","conditionId":"0xa2","size":0.5,
  "price":0.4,"timestamp":9223372036854775807,"title":"X","slug":"x","icon":"i",
  "eventSlug":"e","outcome":"No","outcomeIndex":1}
])";

inline constexpr const char* kActivity = R"([
 {"proxyWallet":"0x55","timestamp":1767225601,"conditionId":"0xa1","type":"TRADE","size":3,
  "usdcSize":1.83,"transactionHash":"0xfeed","price":0.61,"asset":"101","side":"buy",
  "outcomeIndex":0,"title":"Turnout","slug":"turnout","icon":"i","outcome":"Yes","name":"mika",
  "pseudonym":"Quiet-Heron","bio":"b","profileImage":"p","profileImageOptimized":"po"},
 {"proxyWallet":"0x55","timestamp":1767225700,"conditionId":"0xa9","type":"TIP","size":0,
  "usdcSize":5,"outcomeIndex":null},
 {"proxyWallet":"0x55","timestamp":1,"conditionId":"0xaa","type":"TR\u0041DE","size":1,
  "usdcSize":1,"side":""}
])";

// The second holder has a null verified and a snake_case proxy_wallet key beside proxyWallet. The
// second market has an empty holders list.
inline constexpr const char* kHolders = R"([
 {"token":"101","holders":[
   {"proxyWallet":"0x1","bio":"hi","asset":"101","pseudonym":"Calm-Otter","amount":5000,
    "displayUsernamePublic":true,"outcomeIndex":0,"name":"otter","profileImage":"p",
    "profileImageOptimized":"po","verified":false},
   {"proxyWallet":"0x2","amount":12.5,"outcomeIndex":0,"verified":null,"proxy_wallet":"x"}]},
 {"token":"102","holders":[]}
])";

// Ranks are strings, not numbers. The second entry has only rank, wallet, volume and a negative
// pnl.
inline constexpr const char* kLeaderboard = R"([
 {"rank":"1","proxyWallet":"0x9","userName":"top","vol":1000000.5,"pnl":25000,
  "profileImage":"p","xUsername":"topx","verifiedBadge":true},
 {"rank":"2","proxyWallet":"0xa","vol":10,"pnl":-3.5}
])";

// activeUsers is 18446744073709551615, the largest u64. The second ranking comes as a six-element
// array instead of an object.
inline constexpr const char* kBuilderRanking = R"([
 {"rank":"1","builder":"acme","volume":1500,"activeUsers":18446744073709551615,"verified":true,
  "builderLogo":"https://img.example/acme.png","pnl":4},
 ["2","zenith",10.25,0,false,null]
])";

// One volume point whose builderLogo is null and whose rank is a string.
inline constexpr const char* kBuilderVolume = R"([
 {"dt":"2031-01-01T00:00:00Z","builder":"acme","builderLogo":null,"verified":false,
  "volume":99.5,"activeUsers":7,"rank":"3"}
])";

// Market entries come in both object and array form. The second record is an array with a zero
// total and no markets.
inline constexpr const char* kLiveVolume = R"([
 {"total":12,"markets":[{"market":"0xc1","value":7.5},["0xc2",4.5]]},
 [0,[]]
])";

// The first entry carries an extra note key; the second comes in array form.
inline constexpr const char* kOpenInterest = R"([
 {"market":"0xc1","value":310000.75,"note":"ignored"},["GLOBAL",1]
])";

}  // namespace qv::data::fixtures
