// What a request must be before anything is sent (an http or https URL,
// header names that are tokens, values without control bytes) and the text
// of libcurl's header list built from its headers. Inline: send() runs these
// on every request. Not for use outside src/core/transport.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "core/transport/header.hpp"
#include "util/ascii.hpp"

namespace qv::core::detail {

inline bool is_http_url(std::string_view url) {
  return ascii_istarts_with(url, "http://") || ascii_istarts_with(url, "https://");
}

inline bool is_token_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// A control byte in a header could split the request (CR/LF) or be rejected
// by the server; refuse it before anything is sent.
inline bool header_ok(const Header& h) {
  if (h.name.empty()) return false;
  for (unsigned char c : h.name)
    if (!is_token_char(c)) return false;
  for (unsigned char c : h.value)
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  return true;
}

// One header line onto the text the list is built from: "Name: value", or
// "Name;" for an empty value ("Name:" with no value would make libcurl drop
// the header), ended by a NUL.
inline void add_header_line(std::string& text, std::string_view name, std::string_view value) {
  text += name;
  if (value.empty()) {
    text += ';';
  } else {
    text += ": ";
    text += value;
  }
  text += '\0';
}

// The list for the lines in `text` (each ended by a NUL); null when out of
// memory or when there are none.
inline curl_slist* header_list_from(const std::string& text) {
  curl_slist* list = nullptr;
  for (std::size_t at = 0; at < text.size();) {
    const char* line = text.c_str() + at;
    curl_slist* next = curl_slist_append(list, line);
    if (!next) {
      curl_slist_free_all(list);
      return nullptr;
    }
    list = next;
    at += std::char_traits<char>::length(line) + 1;
  }
  return list;
}

}  // namespace qv::core::detail
