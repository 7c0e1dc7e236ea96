// FunctionRef<R(Args...)>: a typed reference to a callable object, for every callback that does
// not outlive the call it is given to (a byte source, a line tap, a record or finding sink, a
// progress report).
//
// Contract:
//  1. It refers to the callable, never copies or owns it: the caller keeps the callable alive for
//     as long as the reference is used. A lambda written in the call's argument list lives until
//     the call returns, which is all a callback needs.
//  2. Calling it calls the callable with the same arguments; a const callable is called const.
//     A function is given as a lambda that calls it (or with `to`): a reference needs an
//     object to refer to.
//  3. FunctionRef::to<&Class::member>(object) refers to a member function of an object that
//     lives at least as long: an object whose member is the callback (a file as a byte source,
//     a reader's line counter) needs no callable of its own beside it.
//  4. Two words, copied freely; no allocation, no virtual call, no void* in any interface that
//     takes one.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace grainmap {

template <typename Signature>
class FunctionRef;

template <typename Result, typename... Args>
class FunctionRef<Result(Args...)> {
 public:
  template <typename Callable>
  requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef> &&
           !std::is_function_v<std::remove_reference_t<Callable>> &&
           std::is_invocable_r_v<Result, Callable&, Args...>) FunctionRef(Callable&& callable)
  noexcept  // NOLINT: a callable converts to its reference
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
        call_([](void* object, Args... args) -> Result {
          return std::invoke(*static_cast<std::remove_reference_t<Callable>*>(object),
                             std::forward<Args>(args)...);
        }) {}

  template <auto Member, typename Object>
  requires std::is_invocable_r_v<Result, decltype(Member), Object&, Args...>
  static FunctionRef to(Object& object) noexcept {
    return FunctionRef(const_cast<void*>(static_cast<const void*>(std::addressof(object))),
                       [](void* target, Args... args) -> Result {
                         return std::invoke(Member, *static_cast<Object*>(target),
                                            std::forward<Args>(args)...);
                       });
  }

  Result operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  FunctionRef(void* object, Result (*call)(void*, Args...)) noexcept
      : object_(object), call_(call) {}

  void* object_;
  Result (*call_)(void*, Args...);
};

}  // namespace grainmap
