// The generic method bodies of a declared client class, and py_shell, the
// class made from its declaration.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "bindings/declare/arguments.hpp"
#include "bindings/declare/results.hpp"
#include "bindings/declare/rows.hpp"
#include "bindings/literal.hpp"
#include "bindings/pages.hpp"
#include "bindings/shell.hpp"
#include "util/result.hpp"

// GCC 12 misreads the frame allocator of Asio's awaitable as a mismatched
// new/delete pair in coroutines.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace qv::py {

namespace detail {

// Row I of a declaration, reached through a type: a row inside the rows'
// tuple cannot itself be a template argument. `words` is the class's rule
// for its enumerations.
template <const auto& Decl, std::size_t I>
struct RowAt {
  static constexpr const auto& row = std::get<I>(Decl.rows);
  static constexpr WordRule words = Decl.words;
};
template <const auto& Decl>
struct CtorAt {
  static constexpr const auto& row = Decl.ctor;
  static constexpr WordRule words = Decl.words;
};

template <class P>
struct is_pos : std::false_type {};
template <>
struct is_pos<Pos> : std::true_type {};

template <class T>
struct is_std_optional : std::false_type {};
template <class T>
struct is_std_optional<std::optional<T>> : std::true_type {};

template <class At>
using params_t = std::remove_cvref_t<decltype(At::row.params)>;
template <class At, std::size_t J>
using param_t = std::tuple_element_t<J, params_t<At>>;

// The binder's row of parameter J, whose C++ argument type is A.
template <class At, std::size_t J, class A>
constexpr Param param_row() {
  using P = param_t<At, J>;
  constexpr const auto& p = std::get<J>(At::row.params);
  constexpr WordRule rule = At::words;
  if constexpr (is_pos<P>::value) {
    static_assert(!is_word_list_arg<A>, "positional enumeration lists are not supported");
    if (p.optional != is_std_optional<arg_t<A>>::value) throw "opt() parameters feed exactly the std::optional arguments";
    Param row{p.name, ArgOf<arg_t<A>>::kind, !p.optional, !p.optional};
    if constexpr (is_word_arg<A>) {
      static_assert(rule.when != When::Setter, "a positional enumeration feeds the factory, not a setter");
      row.words = &WordSet<arg_t<A>, nullptr, rule.match>::words;
      row.rule = rule;
    }
    return row;
  } else {
    Param row{p.name, ArgOf<arg_t<A>>::kind, false, false};
    if constexpr (is_word_arg<A> || is_word_list_arg<A>) {
      row.words = &WordSet<typename word_enum_of<arg_t<A>>::type, P::subset, rule.match>::words;
      row.rule = rule;
    }
    return row;
  }
}

template <class Tuple>
constexpr std::size_t count_pos() {
  return []<std::size_t... J>(std::index_sequence<J...>) {
    return (std::size_t{0} + ... + (is_pos<std::tuple_element_t<J, Tuple>>::value ? 1u : 0u));
  }(std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

template <class At>
using factory_t = std::remove_cvref_t<decltype(At::row.factory)>;
template <class At>
using factory_arguments = typename factory_traits<factory_t<At>>::arguments;

// The binder's table of one row: its parameters in signature order. The
// positional ones feed the factory's Arguments, the others their setters.
template <class At, class Arguments>
struct ParamTable {
  using Tuple = params_t<At>;
  static_assert(count_pos<Tuple>() == std::tuple_size_v<Arguments>,
                "one positional parameter per factory argument, first in the row");
  static constexpr auto rows = []<std::size_t... J>(std::index_sequence<J...>) {
    return std::array<Param, sizeof...(J)>{[] {
      if constexpr (is_pos<param_t<At, J>>::value) {
        return param_row<At, J, std::tuple_element_t<J, Arguments>>();
      } else {
        return param_row<At, J, typename param_t<At, J>::argument>();
      }
    }()...};
  }(std::make_index_sequence<std::tuple_size_v<Tuple>>{});
};
template <class At>
using RowParams = ParamTable<At, factory_arguments<At>>;

template <class F>
struct is_checked : std::false_type {};
template <class F, class C>
struct is_checked<Checked<F, C>> : std::true_type {};

// Calls a function with the positional arguments (the first parameters).
template <class Arguments, class Fn>
auto with_positionals(const Args& a, Fn&& fn) {
  return [&]<std::size_t... J>(std::index_sequence<J...>) {
    return fn(ArgOf<arg_t<std::tuple_element_t<J, Arguments>>>::get(a, J)...);
  }(std::make_index_sequence<std::tuple_size_v<Arguments>>{});
}

// Calls the factory with the positional arguments.
template <class At, class Object>
auto call_factory(Object& object, const Args& a) {
  return with_positionals<factory_arguments<At>>(
      a, [&](auto&&... v) { return (object.*(At::row.factory))(std::forward<decltype(v)>(v)...); });
}

// The row's builder, or the refusal of its factory's converter.
template <class At, class Object>
auto make_builder(Object& object, const Args& a) {
  using F = factory_t<At>;
  using B = std::remove_cvref_t<typename factory_traits<F>::result>;
  if constexpr (is_checked<F>::value) {
    auto argument = with_positionals<factory_arguments<At>>(
        a, [](auto&&... v) { return (At::row.factory.convert)(std::forward<decltype(v)>(v)...); });
    if (!argument) return qv::Result<B, PendingError>(qv::Err{std::move(argument).error()});
    return qv::Result<B, PendingError>((object.*(At::row.factory.factory))(std::move(argument).value()));
  } else {
    return qv::Result<B, PendingError>(call_factory<At>(object, a));
  }
}

// A refused enumeration and when it is reported.
struct Refusal {
  PendingError error;
  When when;
};

// Feeds the given keyword argument J to its setter. A refused enumeration
// ends the setters: nothing is sent.
template <class At, std::size_t J, class Builder>
std::optional<Refusal> apply_one(Builder& b, const Args& a) {
  using K = param_t<At, J>;
  using A = arg_t<typename K::argument>;
  constexpr const auto& k = std::get<J>(At::row.params);
  constexpr When when = At::words.when;
  if (!a.given(J)) return std::nullopt;
  if constexpr (is_word_arg<A>) {
    auto w = a.word(J);
    if (!w) return Refusal{std::move(w).error(), when};
    (b.*(k.setter))(WordValues<A, K::subset>::values[static_cast<std::size_t>(*w)]);
  } else if constexpr (is_word_list_arg<A>) {
    using E = typename word_enum_of<A>::type;
    auto w = a.word_list(J);
    if (!w) return Refusal{std::move(w).error(), when};
    std::vector<E> values;
    values.reserve(w->size());
    for (int i : *w) values.push_back(WordValues<E, K::subset>::values[static_cast<std::size_t>(i)]);
    (b.*(k.setter))(A(values));
  } else {
    (b.*(k.setter))(ArgOf<A>::get(a, J));
  }
  return std::nullopt;
}

// Feeds the given keyword arguments to their setters, in row order.
template <class At, class Builder>
std::optional<Refusal> apply_setters(Builder& b, const Args& a) {
  std::optional<Refusal> refused;
  [&]<std::size_t... J>(std::index_sequence<J...>) {
    (void)((refused = [&]() -> std::optional<Refusal> {
              if constexpr (is_pos<param_t<At, J>>::value) {
                return std::nullopt;
              } else {
                return apply_one<At, J>(b, a);
              }
            }(),
            !refused) &&
           ...);
  }(std::make_index_sequence<std::tuple_size_v<params_t<At>>>{});
  return refused;
}

template <class B>
Task send_built(B builder, std::optional<PendingError> refused) {
  if (refused) co_return Yield::error(std::move(*refused));
  co_return finish(co_await std::move(builder).send());
}

// The first refused run-time enumeration among the positional arguments
// (the first parameters of the row).
template <class At>
std::optional<PendingError> refused_positionals(const Args& a) {
  using Arguments = factory_arguments<At>;
  std::optional<PendingError> refused;
  [&]<std::size_t... J>(std::index_sequence<J...>) {
    (void)((refused = [&]() -> std::optional<PendingError> {
              if constexpr (is_word_arg<std::tuple_element_t<J, Arguments>> && At::words.when == When::Run) {
                auto w = a.word(J);
                if (!w) return std::move(w).error();
              }
              return std::nullopt;
            }(),
            !refused) &&
           ...);
  }(std::make_index_sequence<std::tuple_size_v<Arguments>>{});
  return refused;
}

inline Task refuse_at_run(PendingError e) { co_return Yield::error(std::move(e)); }

// The builder is made and its setters applied at the call, with the lock
// held, so every refusal but the run-time ones is raised before any event
// loop is looked up or the lock is released; the task only sends. A refused
// run-time positional enumeration makes nothing: the factory needs its value.
template <class At, class G>
qv::Result<Task, PendingError> start_method(const Held& held, Args& a) {
  if (auto refused = refused_positionals<At>(a)) return refuse_at_run(std::move(*refused));
  auto group = std::static_pointer_cast<const G>(held);
  auto made = make_builder<At>(*group, a);
  if (!made) return qv::Err{std::move(made).error()};
  auto refused = apply_setters<At>(*made, a);
  if (refused && refused->when != When::Run) return qv::Err{std::move(refused->error)};
  std::optional<PendingError> later;
  if (refused) later = std::move(refused->error);
  return send_built(std::move(made).value(), std::move(later));
}

// The pages of one walk, erased to what the page iterators need.
template <class Stream>
class StreamSource final : public PageSource {
 public:
  explicit StreamSource(Stream s) : s_(std::move(s)) {}
  boost::asio::awaitable<std::optional<Yield>> pull() override {
    auto item = co_await s_.next();
    if (!item) co_return std::nullopt;
    co_return finish(std::move(*item));
  }

 private:
  Stream s_;
};

// iter_<name>: the same conversions and request as the paged method; sends
// nothing and needs no event loop.
template <class At, class G>
PyObject* run_walk(PyObject*, const Held& held, Args& a, Twin twin) {
  const G& group = *static_cast<const G*>(held.get());
  auto made = make_builder<At>(group, a);
  if (!made) return raise_pending(made.error());
  if (auto refused = apply_setters<At>(*made, a)) return raise_pending(refused->error);
  auto stream = std::move(made).value().pages();
  return make_page_iterator(std::make_unique<StreamSource<decltype(stream)>>(std::move(stream)), twin);
}

template <class At, class G>
PyObject* run_accessor(PyObject*, const Held& held, Args& a, Twin twin) {
  const G& group = *static_cast<const G*>(held.get());
  using Made = std::remove_cvref_t<typename factory_traits<factory_t<At>>::result>;
  return make_shell(At::row.target->cls, twin, std::make_shared<Made>(call_factory<At>(group, a)));
}

template <class R>
struct is_accessor : std::false_type {};
template <class F, const auto& D, class... P>
struct is_accessor<AccessorRow<F, D, P...>> : std::true_type {};

// "iter_<name>" and its docstring, made once per paged row.
template <class At>
struct WalkTexts {
  static constexpr std::string_view prefix = "iter_";
  static constexpr std::string_view head = "Walks every page of `";
  static constexpr std::string_view tail = "`, re-sending these filters on each one.";
  static constexpr std::string_view row_name = At::row.name;
  static constexpr auto name = joined<prefix.size() + row_name.size() + 1>({prefix, row_name});
  static constexpr auto doc = joined<head.size() + row_name.size() + tail.size() + 1>({head, row_name, tail});
};

template <const auto& Decl, std::size_t I>
constexpr std::size_t method_count() {
  using Row = std::remove_cvref_t<decltype(RowAt<Decl, I>::row)>;
  if constexpr (is_accessor<Row>::value) return 1;
  else return RowAt<Decl, I>::row.walks ? 2 : 1;
}

// The Python methods of row I: one, or a paged route and its walk.
template <const auto& Decl, std::size_t I>
constexpr auto method_entries() {
  using G = group_of<Decl>;
  using At = RowAt<Decl, I>;
  using Row = std::remove_cvref_t<decltype(At::row)>;
  constexpr const auto& params = RowParams<At>::rows;
  if constexpr (is_accessor<Row>::value) {
    return std::array<Method, 1>{Method{At::row.name, params, nullptr, &run_accessor<At, G>, At::row.docstring}};
  } else if constexpr (At::row.walks) {
    return std::array<Method, 2>{
        Method{At::row.name, params, &start_method<At, G>, nullptr, At::row.docstring},
        Method{WalkTexts<At>::name.data(), params, nullptr, &run_walk<At, G>, WalkTexts<At>::doc.data()}};
  } else {
    return std::array<Method, 1>{Method{At::row.name, params, &start_method<At, G>, nullptr, At::row.docstring}};
  }
}

// The root's constructor body: builder, setters, build().
template <const auto& Decl>
qv::Result<Held, PendingError> construct(Args& a) {
  using G = group_of<Decl>;
  using At = CtorAt<Decl>;
  auto builder = (At::row.make)();
  if (auto refused = apply_setters<At>(builder, a)) return qv::Err{std::move(refused->error)};
  auto built = builder.build();
  if (!built) return qv::Err{ServiceError<std::remove_cvref_t<decltype(built.error())>>::map(built.error())};
  return Held(std::make_shared<G>(std::move(built).value()));
}

template <class R>
struct is_factory_ctor : std::false_type {};
template <class M, class E>
struct is_factory_ctor<FactoryCtorRow<M, E>> : std::true_type {};

// The body of a root made by ctor_from: the one call, nothing else.
template <const auto& Decl>
qv::Result<Held, PendingError> construct_from(Args&) {
  using G = group_of<Decl>;
  auto built = (Decl.ctor.make)();
  if (!built) return qv::Err{Decl.ctor.failed(built.error())};
  return Held(std::make_shared<G>(std::move(built).value()));
}

// A constructor's parameters all feed setters of the client's builder.
template <const auto& Decl>
using CtorParams = ParamTable<CtorAt<Decl>, std::tuple<>>;

}  // namespace detail

namespace detail {

// The method and constructor tables of a declaration, made at compile time.
template <const auto& Decl>
struct ShellTables {
  static constexpr std::size_t rows = std::tuple_size_v<std::remove_cvref_t<decltype(Decl.rows)>>;
  static constexpr std::size_t n = []<std::size_t... I>(std::index_sequence<I...>) {
    return (std::size_t{0} + ... + method_count<Decl, I>());
  }(std::make_index_sequence<rows>{});
  static_assert(n <= kMaxMethods, "too many methods in one class");
  static constexpr auto methods = []<std::size_t... I>(std::index_sequence<I...>) {
    std::array<Method, n> out{};
    std::size_t k = 0;
    [[maybe_unused]] auto append = [&](const auto& entries) {
      for (const Method& m : entries) out[k++] = m;
    };
    (append(method_entries<Decl, I>()), ...);
    return out;
  }(std::make_index_sequence<rows>{});
  using CtorDecl = std::remove_cvref_t<decltype(Decl.ctor)>;
  static constexpr Ctor ctor = [] {
    if constexpr (std::is_same_v<CtorDecl, NoCtor>) return Ctor{};
    else if constexpr (is_factory_ctor<CtorDecl>::value) return Ctor{CtorParams<Decl>::rows, &construct_from<Decl>};
    else return Ctor{CtorParams<Decl>::rows, &construct<Decl>};
  }();
  static constexpr const Ctor* made_ctor = std::is_same_v<CtorDecl, NoCtor> ? nullptr : &ctor;
};

}  // namespace detail

// The client class of a declaration, made once (before any code runs) and
// named in accessor rows; its twin comes with it. The registration finds it
// from its service's root.
template <const auto& Decl>
inline constinit DeclaredShell<Decl> py_shell{
    ShellClass{Decl.name, detail::ShellTables<Decl>::methods, detail::ShellTables<Decl>::made_ctor,
               {Decl.docs[0], Decl.docs[1]}}};

}  // namespace qv::py
