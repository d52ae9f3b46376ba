/*
 * Builds a path from a fixed prefix, one parameter appended as a path segment, and a suffix copied
 * verbatim.
 */
#include "gamma/api/request_builder.hpp"

#include "core/url.hpp"

namespace qv::gamma::detail {

std::string param_path(std::string_view prefix, std::string_view param, std::string_view suffix) {
  std::string path(prefix);
  core::append_path_segment(path, param);
  path += suffix;
  return path;
}

}  // namespace qv::gamma::detail
