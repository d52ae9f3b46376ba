// Small answers of the Gamma service, written for these tests (all names,
// addresses and figures invented).
#pragma once

namespace qv::gamma::fixtures {

// A market with most kinds present: texts holding figures, whole numbers in
// float fields, a "rewards" object with a repeated key, tokens, a tag, an
// undeclared nested member and the service's odd key spellings.
inline constexpr const char* kMarket = R"({
 "id":"5120","conditionId":"0xc0nd1","questionID":"0xq1","slug":"rain-lisbon-friday",
 "tokens":[{"tokenId":"7001","outcome":"Yes","price":"0.62","winner":false},
           ["7002","No",null,true]],
 "rewards":{"rates":[{"asset":"0xa","daily":5}],"min_size":20,"max_spread":3.5,"min_size":25},
 "minimumOrderSize":"5","minimumTickSize":"0.01","description":"Resolves on the city record.",
 "category":"Weather","endDateIso":"2031-05-02","startDateIso":"2031-04-01",
 "question":"Rain in Lisbon on Friday?","submitted_by":"0xsub","volume24hr":7,"volume1wk":120.5,
 "liquidity":"1534.25","tags":[{"id":"44","slug":"weather","label":"Weather","createdBy":12}],
 "negRisk":false,"commentCount":3,"denomationToken":"USDC","fee":"20000000000000000",
 "outcomes":"[\"Yes\",\"No\"]","outcomePrices":"[\"0.62\",\"0.38\"]","volume":"98000.5",
 "active":true,"closed":false,"marketMakerAddress":"0xmm","createdBy":-4,"updatedBy":9,
 "createdAt":"2031-03-30T10:00:00Z","new":false,"marketGroup":0,"volumeNum":98000.5,
 "liquidityNum":1534.25,"clobTokenIds":"[\"7001\",\"7002\"]","makerBaseFee":0,"score":-2,
 "competitive":0.97,"spread":0.01,"oneDayPriceChange":-0.03,"lastTradePrice":0.62,
 "bestBid":0.61,"bestAsk":0.63,"line":-1.5,"rfqEnabled":null,
 "QuestionID":"ignored","denominationToken":"ignored","extra":[{"a":[1,{"b":null}]}]
})";

// An event holding that market, a tag, a series summary and sub-events.
inline constexpr const char* kEvent = R"({
 "id":"903","ticker":"lisbon-weather","slug":"lisbon-weather","title":"Lisbon weather",
 "startDate":"2031-04-01T00:00:00Z","active":true,"closed":false,"liquidity":2,
 "published_at":"2031-03-29 08:00:00+00","publishedAt":"undeclared here",
 "createdBy":"editor-7","negRiskFeeBips":-5,"eventWeek":14,"volume24hr":10.5,
 "subEvents":["903-a","903-b"],
 "markets":[{"id":"5121","conditionId":"0xc2","question":"Sun?","marketMakerAddress":"0xmm"}],
 "tags":[{"id":"44","slug":"weather","label":"Weather","forceShow":null,"isCarousel":true}],
 "series":[{"id":"s1","slug":"city-weather","title":"City weather","competitive":"0.5",
            "volume24hr":12,"commentCount":3,"new":true,"createdAt":"not a date"}],
 "gameStatus":"scheduled"
})";

// Two comments: one with a profile, positions and reactions, one bare.
inline constexpr const char* kComments = R"([
 {"id":"c1","body":"Forecast says rain.","parentEntityType":"Event","parentEntityID":903,
  "parentCommentID":null,"userAddress":"0xAbC1","createdAt":"2031-04-02T09:30:00.5+02:00",
  "updatedAt":"2031-04-02 07:31:00Z",
  "profile":{"name":"otter","pseudonym":"Calm-Otter","displayUsernamePublic":true,
             "isMod":false,"proxyWallet":"0xp1","profileImageOptimized":{"w":64,"url":"u"},
             "positions":[{"tokenId":"7001","positionSize":"120.5"}]},
  "reactions":[{"id":"r1","commentID":1,"reactionType":"HEART","userAddress":"0xr",
                "createdAt":"2031-04-02T08:00:00.000100Z","profile":{}}],
  "reportCount":0,"reactionCount":1},
 {"id":"c2","parentEntityType":"event"}
])";

// One series with the four flags, tags as plain texts, a nested event summary, a text
// "competitive" and an undeclared "ignored" object; the round-trip test reads it as a list of
// SeriesData.
inline constexpr const char* kSeries = R"([
 {"id":"s1","slug":"city-weather","title":"City weather","active":true,"closed":false,
  "archived":false,"tags":["weather","cities"],"volume":12,"liquidity":0.5,
  "events":[{"id":"903","title":"Lisbon weather"}],"competitive":"0.8","ignored":{}}
])";

// The first team has a negative id and a createdAt at +02:00 with half a second, which the
// sorted-keys test expects written as 2031-01-01T10:00:00.500Z, twelve o'clock less two hours. The
// second team gives only an id, so its eight other members come out null.
inline constexpr const char* kTeams = R"([
 {"id":-7,"name":"Reds","league":"L1","record":"10-2","createdAt":"2031-01-01T12:00:00.5+02:00",
  "updatedAt":null},
 {"id":12}
])";

// The createdAt "yesterday" is no date, yet the expected written form keeps it unchanged, so this
// field is held as plain text; tags and series are texts here as well.
inline constexpr const char* kSports = R"([
 {"id":3,"sport":"tennis","image":"i","resolution":"r","ordering":"home","tags":"1,2",
  "series":"10","createdAt":"yesterday"}
])";

// The null at the head of "profiles" must stay at index 0 after reading. "pagination" is not a
// member of the written answer, which has only events, profiles and tags.
inline constexpr const char* kSearch = R"({
 "events":[{"id":"903"}],"tags":[{"id":"44","slug":"weather","label":"Weather"}],
 "profiles":[null,{"name":"otter","displayUsernamePublic":false}],
 "pagination":{"hasMore":false}
})";

// The createdAt "2030-13-45" has month 13 and day 45 but is written back as given. "users" mixes
// the object form with the array form ["u2",true]; the expected output reads that second value as
// "creator", with the missing flags written as false.
inline constexpr const char* kProfile = R"({
 "proxyWallet":"0xp1","name":"otter","createdAt":"2030-13-45","displayUsernamePublic":true,
 "xUsername":"otter_x","verifiedBadge":false,"takerTier":2,"takerTierName":"Silver",
 "weightedVolume":100,"users":[{"id":"u1","mod":true},["u2",true]]
})";

// Three forms in one list: an object whose "note" is dropped, a one-value array that leaves tagID,
// relatedTagID and rank null, and an object keyed "tagId" with a lowercase d, which does not fill
// tagID and so comes out null.
inline constexpr const char* kRelated = R"([
 {"id":"7","tagID":1,"relatedTagID":2,"rank":3,"note":{"x":1}},
 ["8"],
 {"id":"9","tagId":5,"rank":-2}
])";

}  // namespace qv::gamma::fixtures
