// The row vocabulary of a client class declaration: parameters, methods,
// accessors, constructors and the declaration itself.
#pragma once

#include <tuple>
#include <type_traits>

#include "bindings/declare/arguments.hpp"
#include "bindings/declare/service_error.hpp"
#include "bindings/exceptions.hpp"
#include "bindings/shell.hpp"
#include "util/result.hpp"

namespace qv::py {

// A required positional parameter: the group factory's next argument.
struct Pos {
  const char* name;
  bool optional = false;
  When when = When::Call;

  // An enumeration refused only when the request runs, before the factory
  // is called: nothing is made or sent.
  constexpr Pos at_run() const { return {name, optional, When::Run}; }
};
constexpr Pos arg(const char* name) { return {name}; }
// An optional keyword-only parameter feeding a checked factory's converter
// (an std::optional argument of it).
constexpr Pos opt(const char* name) { return {name, true}; }

// A setter returns its builder, which may be a class derived from the one
// declaring it (a setter every paged builder inherits).
template <class Setter>
struct setter_traits;
template <class B, class C, class A>
struct setter_traits<B& (C::*)(A) &> {
  using builder = B;
  using argument = A;
};

// An optional keyword-only parameter fed to a builder setter. Set: the
// WordSet of an enumeration parameter (void otherwise).
template <class Setter, class Set = void>
struct Kw {
  using argument = typename setter_traits<Setter>::argument;
  using set = Set;
  const char* name;
  Setter setter;
  When when = When::Call;
  bool exact_match = false;

  // An enumeration refused only when the request runs (through the
  // awaitable, or from the blocking call after the run), not at the call.
  constexpr Kw at_run() const {
    Kw k = *this;
    k.when = When::Run;
    return k;
  }
  // An enumeration parameter whose table's words are mixed-case: it accepts
  // their upper-case forms.
  constexpr auto upper_words() const {
    using E = arg_t<argument>;
    return Kw<Setter, UpperWordSet<E>>{name, setter, when};
  }
  // An enumeration parameter that accepts only these values' words.
  template <const auto& Values>
  constexpr auto only() const {
    using E = typename word_enum_of<arg_t<argument>>::type;
    return Kw<Setter, WordSet<E, &Values>>{name, setter, when, exact_match};
  }
  // An enumeration matched exactly, case included (each element of a list),
  // refused with "invalid {name} {quoted text}, expected one of: {words}"
  // when its setter is applied: still at the call, but after the factory's
  // checks and the setters before it.
  constexpr Kw exact() const {
    Kw k = *this;
    k.exact_match = true;
    k.when = When::Setter;
    return k;
  }
};

template <class B, class C, class A>
constexpr auto kw(const char* name, B& (C::*setter)(A) &) {
  using S = B& (C::*)(A) &;
  if constexpr (is_word_arg<A> || is_word_list_arg<A>) {
    return Kw<S, WordSet<typename word_enum_of<arg_t<A>>::type, nullptr>>{name, setter};
  } else {
    return Kw<S>{name, setter};
  }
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

template <class G>
struct TypedShell {
  ShellClass cls;
};

template <class F, class G, class... P>
struct AccessorRow {
  const char* name;
  F factory;
  TypedShell<G>* target;
  std::tuple<P...> params;
  const char* docstring = "";

  constexpr AccessorRow doc(const char* text) const {
    AccessorRow r = *this;
    r.docstring = text;
    return r;
  }
};
// A method returning a new object of another shell, holding the group the
// factory makes (it shares the client's pool, limiter and cap).
template <class F, class G, class... P>
constexpr AccessorRow<F, G, P...> accessor(const char* name, F factory, TypedShell<G>& target,
                                           P... params) {
  static_assert(std::is_same_v<std::remove_cvref_t<typename factory_traits<F>::result>, G>,
                "the accessor's factory must make the target shell's group");
  return {name, factory, &target, std::tuple<P...>(params...)};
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

template <class G, class C, class... Rows>
struct ShellDecl {
  using group = G;
  const char* name;
  C ctor;
  std::tuple<Rows...> rows;
  const char* docs[2] = {nullptr, nullptr};

  // The class documentation of each twin.
  constexpr ShellDecl doc(const char* async_doc, const char* sync_doc) const {
    ShellDecl d = *this;
    d.docs[0] = async_doc;
    d.docs[1] = sync_doc;
    return d;
  }
};
template <class G, class... Rows>
constexpr ShellDecl<G, NoCtor, Rows...> shell(const char* name, Rows... rows) {
  return {name, NoCtor{}, std::tuple<Rows...>(rows...)};
}
template <class G, class C, class... Rows>
constexpr ShellDecl<G, C, Rows...> root(const char* name, C c, Rows... rows) {
  return {name, c, std::tuple<Rows...>(rows...)};
}

}  // namespace qv::py
