// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a run's standard output goes. Small reports are collected and
// written once the run has succeeded; a sweep's rows stream out as they are
// computed (to a file when one is set, else collected too, as the tests do).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace coaxleak::cmdline {

class Output {
public:
    Output() = default;
    // Rows go straight to STREAM (not owned).
    explicit Output(std::FILE* stream) : stream_(stream) {}
    // Rows go to WRITER, one call for each piece (a header, whole rows): it
    // writes the piece whole or returns false with the reason.
    using Writer = bool (*)(std::string_view piece, std::string& reason);
    explicit Output(Writer writer) : writer_(writer) {}

    // Text to write once the run has succeeded.
    std::string& text() { return pending_; }

    // Writes what is pending and then PIECE now (streaming), or keeps both.
    // False once a write has failed.
    bool emit(std::string_view piece) {
        if (!streaming()) {
            pending_ += piece;
            return true;
        }
        return put(pending_) && (pending_.clear(), put(piece));
    }

    // Writes what is pending; false on a write error (reason()).
    bool finish() {
        if (!streaming()) return true;
        const bool ok = put(pending_);
        pending_.clear();
        if (writer_ != nullptr) return ok && !failed_;
        return ok && !failed_ && (std::fflush(stream_) == 0 || fail());
    }

    // Drops what has not been written yet (a failed run).
    void discard() { pending_.clear(); }

    // Everything collected (without a stream): the whole output.
    std::string str() const { return pending_; }

    bool started() const { return started_; }
    std::size_t written() const { return written_; }
    bool failed() const { return failed_; }
    // The system's reason for the failed write.
    std::string reason() const { return writer_ != nullptr ? writer_reason_ : std::strerror(error_); }

private:
    bool streaming() const { return stream_ != nullptr || writer_ != nullptr; }
    bool fail() {
        if (!failed_) error_ = errno;
        failed_ = true;
        return false;
    }
    bool put(std::string_view s) {
        if (failed_) return false;
        if (s.empty()) return true;
        started_ = true;
        if (writer_ != nullptr) {
            if (!writer_(s, writer_reason_)) {
                failed_ = true;
                return false;
            }
            written_ += s.size();
            return true;
        }
        errno = 0;
        if (std::fwrite(s.data(), 1, s.size(), stream_) != s.size()) return fail();
        written_ += s.size();
        return true;
    }

    std::FILE* stream_ = nullptr;
    Writer writer_ = nullptr;
    std::string writer_reason_;
    std::string pending_;
    bool started_ = false;
    std::size_t written_ = 0;
    bool failed_ = false;
    int error_ = 0;
};

}  // namespace coaxleak::cmdline
