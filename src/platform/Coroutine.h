#pragma once
// The one place that names the coroutine library: the standard <coroutine> where it exists, and the
// older <experimental/coroutine> of the browser toolchain's library otherwise.
#if __has_include(<coroutine>)
#include <coroutine>
namespace ledge::co {
template <class Promise = void>
using coroutine_handle = std::coroutine_handle<Promise>;
using suspend_always = std::suspend_always;
using suspend_never = std::suspend_never;
} // namespace ledge::co
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace ledge::co {
template <class Promise = void>
using coroutine_handle = std::experimental::coroutine_handle<Promise>;
using suspend_always = std::experimental::suspend_always;
using suspend_never = std::experimental::suspend_never;
} // namespace ledge::co
#else
#error "no coroutine support in this standard library"
#endif
