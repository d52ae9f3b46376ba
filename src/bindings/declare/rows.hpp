// The row vocabulary of a client class declaration: parameters, methods,
// accessors, constructors and the declaration itself.
#pragma once

#include <optional>
#include <tuple>
#include <type_traits>

#include "bindings/declare/arguments.hpp"
#include "bindings/declare/service_error.hpp"
#include "bindings/exceptions.hpp"
#include "bindings/registry.hpp"
#include "bindings/shell.hpp"
#include "util/result.hpp"

namespace qv::py {

// A required positional parameter: the group factory's next argument. An
// enumeration among them is refused at the call or when the request runs,
// before the factory is called (then nothing is made or sent).
struct Pos {
  const char* name = nullptr;
  bool optional = false;
};
constexpr Pos arg(const char* name) {
  Pos p;
  p.name = name;
  return p;
}
// An optional keyword-only parameter feeding a checked factory's converter
// (an std::optional argument of it).
constexpr Pos opt(const char* name) {
  Pos p = arg(name);
  p.optional = true;
  return p;
}

// A setter returns its builder, which may be a class derived from the one
// declaring it (a setter every paged builder inherits).
template <class Setter>
struct setter_traits;
template <class B, class C, class A>
struct setter_traits<B& (C::*)(A) &> {
  using builder = B;
  using argument = A;
};

// An optional keyword-only parameter fed to a builder setter. Only: the
// values an enumeration parameter accepts (nullptr: its table's every value).
template <class Setter, auto Only = nullptr>
struct Kw {
  using argument = typename setter_traits<Setter>::argument;
  static constexpr auto subset = Only;
  const char* name = nullptr;
  Setter setter = nullptr;

  // An enumeration parameter that accepts only these values' words.
  template <const auto& Values>
  constexpr auto only() const {
    Kw<Setter, &Values> k;
    k.name = name;
    k.setter = setter;
    return k;
  }
};

template <class B, class C, class A>
constexpr auto kw(const char* name, B& (C::*setter)(A) &) {
  Kw<B& (C::*)(A) &> k;
  k.name = name;
  k.setter = setter;
  return k;
}

template <class F>
struct factory_traits;
template <class R, class G, class... A>
struct factory_traits<R (G::*)(A...) const> {
  using group = G;
  using result = R;
  using arguments = std::tuple<A...>;
};
template <class R, class... A>
struct factory_traits<R (*)(A...)> {
  using result = R;
  using arguments = std::tuple<A...>;
};

// A factory whose one argument a converter makes from the row's first
// parameters (a check across several of them, such as "exactly one of"):
// the converter returns the argument, or the error raised at the call
// before any setter runs.
template <class F, class C>
struct Checked {
  F factory;
  C convert;
};
template <class F, class C>
constexpr Checked<F, C> checked(F factory, C convert) {
  return {factory, convert};
}
template <class F, class C>
struct factory_traits<Checked<F, C>> {
  using group = typename factory_traits<F>::group;
  using result = typename factory_traits<F>::result;
  using arguments = typename factory_traits<C>::arguments;
};

template <class F, class... P>
struct MethodRow {
  const char* name;
  F factory;
  std::tuple<P...> params;
  const char* docstring = "";
  // A paged route: the row also makes "iter_<name>", which walks every page.
  bool walks = false;

  constexpr MethodRow doc(const char* text) const {
    MethodRow r = *this;
    r.docstring = text;
    return r;
  }
};
// A method that makes its request with the group's factory.
template <class F, class... P>
constexpr MethodRow<F, P...> method(const char* name, F factory, P... params) {
  return {name, factory, std::tuple<P...>(params...)};
}
// A paged route: the method returns one page (from the starting cursor), and
// its twin "iter_<name>", with the same parameters and request, returns an
// iterator over every page from there.
template <class F, class... P>
constexpr MethodRow<F, P...> paged(const char* name, F factory, P... params) {
  return {name, factory, std::tuple<P...>(params...), "", true};
}

template <class MakeBuilder, class... P>
struct CtorRow {
  MakeBuilder make;
  std::tuple<P...> params;
};
// A root's constructor: the client's builder, its setters by keyword, then build().
template <class MakeBuilder, class... P>
constexpr CtorRow<MakeBuilder, P...> ctor(MakeBuilder make, P... params) {
  return {make, std::tuple<P...>(params...)};
}

// A root whose client is made by one call taking no arguments and returning
// Result<Client, Error> (no builder, no keywords). `failed` turns its error
// into the exception the constructor raises; by default the service's own.
template <class Make, class E>
struct FactoryCtorRow {
  Make make;
  PendingError (*failed)(const E&);
  std::tuple<> params{};
};
template <class C, class E>
constexpr FactoryCtorRow<Result<C, E> (*)(), E> ctor_from(
    Result<C, E> (*make)(), PendingError (*failed)(const E&) = &ServiceError<E>::map) {
  return {make, failed};
}

struct NoCtor {};

// The rules a class states for its enumerations, besides the default
// WordRule{} (upper-cased, refused at the call).
inline constexpr WordRule kRefusedAtRun{Match::Upper, When::Run};
inline constexpr WordRule kExactWhenSet{Match::Exact, When::Setter};

template <class G, class C, class... Rows>
struct ShellDecl {
  using group = G;
  const char* name;
  WordRule words;  // the rule of every enumeration of the class
  C ctor;
  std::tuple<Rows...> rows;
  const char* docs[2] = {nullptr, nullptr};
  // Where the class is registered; none: where the class that hands it out
  // is (the module, for a root).
  std::optional<Target> home{};

  // The class documentation of each twin.
  constexpr ShellDecl doc(const char* async_doc, const char* sync_doc) const {
    ShellDecl d = *this;
    d.docs[0] = async_doc;
    d.docs[1] = sync_doc;
    return d;
  }
  // Registered in `where`, with every class reached from it that names no
  // place of its own.
  constexpr ShellDecl registered_in(Target where) const {
    ShellDecl d = *this;
    d.home = where;
    return d;
  }
};
// A group's class: its name, the rule of its enumerations (WordRule{} when
// left out), its rows.
template <const auto& Decl>
using group_of = typename std::remove_cvref_t<decltype(Decl)>::group;

template <class G, class... Rows>
constexpr ShellDecl<G, NoCtor, Rows...> shell(const char* name, WordRule words, Rows... rows) {
  return {name, words, NoCtor{}, std::tuple<Rows...>(rows...)};
}
template <class G, class... Rows>
constexpr ShellDecl<G, NoCtor, Rows...> shell(const char* name, Rows... rows) {
  return shell<G>(name, WordRule{}, rows...);
}
template <class G, class C, class... Rows>
constexpr ShellDecl<G, C, Rows...> root(const char* name, C c, Rows... rows) {
  return {name, WordRule{}, c, std::tuple<Rows...>(rows...)};
}

// The Python class of a declaration (py_shell<Decl>, declare/bodies.hpp).
// Its type names the declaration, so an accessor row reaching it knows the
// rows of the class it hands out, and the registration finds every class
// from its service's root (declare/additions.hpp).
template <const auto& Decl>
struct DeclaredShell {
  ShellClass cls;
};

template <class F, const auto& TargetDecl, class... P>
struct AccessorRow {
  // The declaration of the class the accessor hands out.
  static constexpr const auto& target_decl = TargetDecl;

  const char* name;
  F factory;
  DeclaredShell<TargetDecl>* target;
  std::tuple<P...> params;
  const char* docstring = "";

  constexpr AccessorRow doc(const char* text) const {
    AccessorRow r = *this;
    r.docstring = text;
    return r;
  }
};
// A method returning a new object of another shell, holding the group the
// factory makes (it shares the client's pool, limiter and cap). The target
// is a declared class, py_shell<kXDecl>, and nothing else: what an accessor
// hands out is what the module registers.
template <class F, const auto& Decl, class... P>
constexpr AccessorRow<F, Decl, P...> accessor(const char* name, F factory, DeclaredShell<Decl>& target,
                                              P... params) {
  static_assert(std::is_same_v<std::remove_cvref_t<typename factory_traits<F>::result>, group_of<Decl>>,
                "the accessor's factory must make the target shell's group");
  return {name, factory, &target, std::tuple<P...>(params...)};
}

}  // namespace qv::py
