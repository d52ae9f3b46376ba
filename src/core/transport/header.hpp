// One HTTP header field as sent or received.
#pragma once

#include <string>

namespace qv::core {

struct Header {
  std::string name;
  std::string value;
};

}  // namespace qv::core
