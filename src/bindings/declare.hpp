// Python classes declared from the service clients' own declarations.
//
// A record class comes from the record's field table: one attribute per
// written field, named after the member and reading the key the writer
// writes it under.
//
//   QV_PY_RECORD(data::Trade, "Trade", {"bio", "profile_image", "profile_image_optimized"});
//
// A client class ("shell") holds one C++ group by type. Each method row names
// the group's factory and, per Python parameter, the builder setter it feeds;
// the parameter's kind follows from the setter's argument type, the record
// class from what the builder's send() yields. The generic body makes the
// builder (positional arguments go to the factory), applies the given
// setters in signature order, sends, and hands over the records or the
// mapped error.
//
//   constexpr auto kHoldersDecl = shell<data::Holders>(
//       "DataApiHolders",
//       method("list", &data::Holders::list, arg("markets"),
//              kw("limit", &data::ListHolders::limit),
//              kw("min_balance", &data::ListHolders::min_balance)));
//   TypedShell<data::Holders> kHolders = define<kHoldersDecl>();
//
// A row placed in the wrong class does not compile: the factory must be a
// member of the shell's group.
#pragma once

#include "bindings/declare/additions.hpp"
#include "bindings/declare/arguments.hpp"
#include "bindings/declare/bodies.hpp"
#include "bindings/declare/records.hpp"
#include "bindings/declare/results.hpp"
#include "bindings/declare/rows.hpp"
#include "bindings/declare/service_error.hpp"
