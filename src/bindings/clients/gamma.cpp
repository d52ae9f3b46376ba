/*
 * Builds the Gamma service's Python classes from compile-time declaration tables, with one shell
 * per C++ group. In each method row, arg() parameters go positionally to the group's factory and
 * kw() parameters go to the builder setters, which run in row order and only when given. The root
 * declaration links the nine groups through accessor rows. gamma_additions walks that root to
 * collect every client class, and bundles them with the record classes listed here. Gamma errors
 * reach Python through gamma_err, which the header's ServiceError specialisation routes to.
 */
#include "bindings/clients/gamma.hpp"

#include "bindings/types/gamma.hpp"

namespace qv::py {

// Maps the error's API kind through map_api_err and attaches no details. Each Gamma failure
// therefore surfaces to Python by kind and text alone.
PendingError gamma_err(const gamma::GammaError& e) { return with_details(map_api_err(e.api()), std::nullopt); }

namespace gamma_clients {
namespace {

namespace g = qv::gamma;

// get and get_by_slug feed the id or slug to the factory positionally, and include_tag to a
// GetMarket setter. list has no arg() row, so every filter is keyword-only. The count of arg()
// rows must equal the factory's argument count, or the ParamTable static_assert stops compilation.
constexpr auto kMarketsDecl = shell<g::Markets>(
    "GammaMarkets",
    method("get", &g::Markets::get, arg("id"), kw("include_tag", &g::GetMarket::include_tag)),
    method("get_by_slug", &g::Markets::get_by_slug, arg("slug"), kw("include_tag", &g::GetMarket::include_tag)),
    method("list", &g::Markets::list, kw("limit", &g::ListMarkets::limit), kw("offset", &g::ListMarkets::offset),
           kw("order", &g::ListMarkets::order), kw("ascending", &g::ListMarkets::ascending),
           kw("id", &g::ListMarkets::id), kw("slug", &g::ListMarkets::slug),
           kw("clob_token_ids", &g::ListMarkets::clob_token_ids),
           kw("condition_ids", &g::ListMarkets::condition_ids),
           kw("liquidity_num_min", &g::ListMarkets::liquidity_num_min),
           kw("liquidity_num_max", &g::ListMarkets::liquidity_num_max),
           kw("volume_num_min", &g::ListMarkets::volume_num_min),
           kw("volume_num_max", &g::ListMarkets::volume_num_max), kw("tag_id", &g::ListMarkets::tag_id),
           kw("related_tags", &g::ListMarkets::related_tags), kw("closed", &g::ListMarkets::closed),
           kw("open", &g::ListMarkets::open), kw("archived", &g::ListMarkets::archived)),
    method("tags", &g::Markets::tags, arg("id")));

// tags, tweet_count and comment_count take only the event id. get and get_by_slug share the
// GetEvent setters and differ only in what the factory receives. A filter the caller omits is
// never set on the ListEvents builder.
constexpr auto kEventsDecl = shell<g::Events>(
    "GammaEvents",
    method("list", &g::Events::list, kw("limit", &g::ListEvents::limit), kw("offset", &g::ListEvents::offset),
           kw("order", &g::ListEvents::order), kw("ascending", &g::ListEvents::ascending),
           kw("id", &g::ListEvents::id), kw("slug", &g::ListEvents::slug), kw("tag_id", &g::ListEvents::tag_id),
           kw("tag_slug", &g::ListEvents::tag_slug), kw("active", &g::ListEvents::active),
           kw("archived", &g::ListEvents::archived), kw("featured", &g::ListEvents::featured),
           kw("closed", &g::ListEvents::closed), kw("liquidity_min", &g::ListEvents::liquidity_min),
           kw("liquidity_max", &g::ListEvents::liquidity_max), kw("volume_min", &g::ListEvents::volume_min),
           kw("volume_max", &g::ListEvents::volume_max)),
    method("get", &g::Events::get, arg("id"), kw("include_chat", &g::GetEvent::include_chat),
           kw("include_template", &g::GetEvent::include_template)),
    method("get_by_slug", &g::Events::get_by_slug, arg("slug"), kw("include_chat", &g::GetEvent::include_chat),
           kw("include_template", &g::GetEvent::include_template)),
    method("tags", &g::Events::tags, arg("id")), method("tweet_count", &g::Events::tweet_count, arg("id")),
    method("comment_count", &g::Events::comment_count, arg("id")));

// The list filters are applied only when given. Leaving them all out sends a plain ListSeries
// request with no filters set.
constexpr auto kSeriesDecl = shell<g::Series>(
    "GammaSeries",
    method("list", &g::Series::list, kw("limit", &g::ListSeries::limit), kw("offset", &g::ListSeries::offset),
           kw("ascending", &g::ListSeries::ascending), kw("closed", &g::ListSeries::closed),
           kw("slug", &g::ListSeries::slug), kw("include_chat", &g::ListSeries::include_chat),
           kw("recurrence", &g::ListSeries::recurrence)),
    method("get", &g::Series::get, arg("id"), kw("include_chat", &g::GetSeries::include_chat)));

// get_related and get_related_by_slug feed the same RelatedTags setters. They differ only in
// whether the factory receives an id or a slug.
constexpr auto kTagsDecl = shell<g::Tags>(
    "GammaTags",
    method("list", &g::Tags::list, kw("limit", &g::ListTags::limit), kw("offset", &g::ListTags::offset),
           kw("order", &g::ListTags::order), kw("ascending", &g::ListTags::ascending),
           kw("include_template", &g::ListTags::include_template),
           kw("is_carousel", &g::ListTags::is_carousel)),
    method("get", &g::Tags::get, arg("id")), method("get_by_slug", &g::Tags::get_by_slug, arg("slug")),
    method("get_related", &g::Tags::get_related, arg("id"), kw("omit_empty", &g::RelatedTags::omit_empty),
           kw("status", &g::RelatedTags::status)),
    method("get_related_by_slug", &g::Tags::get_related_by_slug, arg("slug"),
           kw("omit_empty", &g::RelatedTags::omit_empty), kw("status", &g::RelatedTags::status)));

// The entity kind is checked only when the request runs, after the pairs
// before it are in place; its mixed-case words are matched upper-cased.
constexpr auto kCommentsDecl = shell<g::Comments>(
    "GammaComments", kRefusedAtRun,
    method("list", &g::Comments::list, kw("limit", &g::ListComments::limit),
           kw("offset", &g::ListComments::offset), kw("order", &g::ListComments::order),
           kw("ascending", &g::ListComments::ascending),
           kw("parent_entity_type", &g::ListComments::parent_entity_type),
           kw("parent_entity_id", &g::ListComments::parent_entity_id),
           kw("get_positions", &g::ListComments::get_positions),
           kw("holders_only", &g::ListComments::holders_only)),
    method("get", &g::Comments::get, arg("id")), method("by_user", &g::Comments::by_user, arg("address")));

// market_types answers any JSON value, handed over as plain Python objects.
constexpr auto kSportsDecl = shell<g::Sports>(
    "GammaSports", method("list", &g::Sports::list), method("market_types", &g::Sports::market_types),
    method("list_teams", &g::Sports::list_teams, kw("limit", &g::ListTeams::limit),
           kw("offset", &g::ListTeams::offset), kw("order", &g::ListTeams::order),
           kw("ascending", &g::ListTeams::ascending), kw("league", &g::ListTeams::league),
           kw("name", &g::ListTeams::name), kw("abbreviation", &g::ListTeams::abbreviation)));

// The query is the factory argument; every other search option is a PublicSearch setter. Each
// setter runs only when the caller passes that keyword.
constexpr auto kSearchDecl = shell<g::Search>(
    "GammaSearch",
    method("public_search", &g::Search::public_search, arg("query"),
           kw("limit_per_type", &g::PublicSearch::limit_per_type), kw("page", &g::PublicSearch::page),
           kw("cache", &g::PublicSearch::cache), kw("events_status", &g::PublicSearch::events_status),
           kw("events_tag", &g::PublicSearch::events_tag),
           kw("keep_closed_markets", &g::PublicSearch::keep_closed_markets), kw("sort", &g::PublicSearch::sort),
           kw("search_tags", &g::PublicSearch::search_tags),
           kw("search_profiles", &g::PublicSearch::search_profiles)));

// The address is the factory's only argument, and there are no keyword parameters. A Python call
// is therefore get(address) and nothing more.
constexpr auto kUserDecl = shell<g::User>("GammaUser", method("get", &g::User::get, arg("address")));

// The ping times one GET of the service's status page; Python gets float seconds.
constexpr auto kHealthDecl = shell<g::Health>("GammaHealth", method("ping", &g::Health::ping));

// The root: Gamma(*, base_url=None, timeout_ms=None, pool_size=None), and
// one accessor per group; each call makes a new group object sharing the
// root's pool, limiter and cap.
constexpr auto kGammaDecl = root<g::Gamma>(
    "Gamma",
    ctor(&g::Gamma::builder, kw("base_url", &g::GammaBuilder::base_url),
         kw("timeout_ms", &g::GammaBuilder::timeout_ms), kw("pool_size", &g::GammaBuilder::pool_size)),
    accessor("markets", &g::Gamma::markets, py_shell<kMarketsDecl>),
    accessor("events", &g::Gamma::events, py_shell<kEventsDecl>),
    accessor("series", &g::Gamma::series, py_shell<kSeriesDecl>),
    accessor("tags", &g::Gamma::tags, py_shell<kTagsDecl>),
    accessor("comments", &g::Gamma::comments, py_shell<kCommentsDecl>),
    accessor("sports", &g::Gamma::sports, py_shell<kSportsDecl>),
    accessor("search", &g::Gamma::search, py_shell<kSearchDecl>),
    accessor("user", &g::Gamma::user, py_shell<kUserDecl>),
    accessor("health", &g::Gamma::health, py_shell<kHealthDecl>));

// In the module, every service's records come before any client class, and
// the Gamma twins follow all nine groups.
constexpr Addition kRecords[] = {
    record_row<g::Market>(),          record_row<g::MarketToken>(),     record_row<g::Event>(),
    record_row<g::SeriesInfo>(),      record_row<g::SeriesData>(),      record_row<g::Tag>(),
    record_row<g::RelatedTag>(),      record_row<g::SportMetadata>(),   record_row<g::Team>(),
    record_row<g::Comment>(),         record_row<g::CommentProfile>(),  record_row<g::CommentReaction>(),
    record_row<g::CommentPosition>(), record_row<g::CountResponse>(),   record_row(kCursor),
    record_row<g::SearchResponse>(),  record_row<g::SearchProfile>(),   record_row<g::UserResponse>(),
    record_row<g::UserInfo>(),
};

// A single section that places every record row in the module. service_additions pairs this
// section with the client rows it finds for each target.
constexpr Section kRecordLists[] = {{Target::Module, kRecords}};

}  // namespace

// With GroupsFirst, the walk starts at kGammaDecl. The root Gamma comes first with its async twin
// then its sync twin. Next come the async twins of the groups in accessor order, then their sync
// twins. If all ten classes live in the module, that yields 2 × 10 = 20 twin rows. The three page
// rows follow only if a found class there has a paged row.
ServiceAdditions gamma_additions() { return service_additions<kGammaDecl, Twins::GroupsFirst>(kRecordLists); }

}  // namespace gamma_clients
}  // namespace qv::py
