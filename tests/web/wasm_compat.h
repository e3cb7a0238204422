// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Included ahead of every test source of the wasm build: Debian's em++ ships
// a C++ library (libc++ 13) without std::bit_cast, which the model's tests
// use to compare results bit for bit. The compiler's builtin does the same.
#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
