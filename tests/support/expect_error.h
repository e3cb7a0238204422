#pragma once
// Checking that a call fails with the error type and message it should.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace coaxleak::test {

// Runs FN, which must throw ERROR (a type with a `message` string) whose
// message contains NEEDLE. Returns the message ("" when nothing was thrown).
template <class Error, class Fn>
std::string expect_error(Fn&& fn, std::string_view needle = {}) {
    try {
        fn();
    } catch (const Error& e) {
        EXPECT_NE(e.message.find(needle), std::string::npos) << "message: " << e.message;
        return e.message;
    }
    ADD_FAILURE() << "no error thrown";
    return "";
}

}  // namespace coaxleak::test
