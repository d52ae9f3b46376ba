// Python classes declared from the service clients' own declarations. One
// header per job, all included here:
//   declare/service_error.hpp  a service's error type -> its Python exception
//   declare/records.hpp        record classes from field tables
//   declare/results.hpp        what an answer becomes for Python
//   declare/arguments.hpp      argument kinds and enumeration word sets
//   declare/rows.hpp           the row vocabulary of a client class
//   declare/bodies.hpp         the generic method bodies, py_shell
//   declare/additions.hpp      registration rows made from declarations
//
// A record class comes from the record's field table: one attribute per
// written field, named after the member and reading the key the writer
// writes it under; the class takes the record's own name.
//
//   QV_PY_RECORD(data::Trade, {"bio", "profile_image", "profile_image_optimized"});
//
// A client class ("shell") holds one C++ group by type. Each method row names
// the group's factory and, per Python parameter, the builder setter it feeds;
// the parameter's kind follows from the setter's argument type, the record
// class from what the builder's send() yields; its enumerations follow the
// class's rule. The generic body makes the builder (positional arguments go
// to the factory), applies the given setters in signature order, sends, and
// hands over the records or the mapped error.
//
//   constexpr auto kHoldersDecl = shell<data::Holders>(
//       "DataApiHolders",
//       method("list", &data::Holders::list, arg("markets"),
//              kw("limit", &data::ListHolders::limit),
//              kw("min_balance", &data::ListHolders::min_balance)));
//
// py_shell<kHoldersDecl> is the class; the root's accessor row names it, and
// the service's registration rows are found from the root.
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
