// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checking that a call fails with the error type and message it should.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace coaxleak::testing {

// Runs FN, which must throw ERROR (a type with a `message` string) whose
// message contains NEEDLE; CHECK is then called with the caught error, for
// its other fields. Returns the message ("" when nothing was thrown).
template <class Error, class Fn, class Check>
std::string expect_error(Fn&& fn, std::string_view needle, Check&& check) {
    try {
        std::forward<Fn>(fn)();
    } catch (const Error& e) {
        EXPECT_NE(e.message.find(needle), std::string::npos) << "message: " << e.message;
        std::forward<Check>(check)(e);
        return e.message;
    }
    ADD_FAILURE() << "no error thrown";
    return "";
}

template <class Error, class Fn>
std::string expect_error(Fn&& fn, std::string_view needle = {}) {
    return expect_error<Error>(std::forward<Fn>(fn), needle, [](const Error&) {});
}

}  // namespace coaxleak::testing
