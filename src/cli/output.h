#pragma once
// Output held back until a run has succeeded, kept as pieces so that a large
// sweep is never copied into one string.
#include <cstdio>
#include <string>
#include <vector>

namespace coaxleak {

struct Output {
    std::vector<std::string> pieces;

    // The last piece, to append small text to.
    std::string& text() {
        if (pieces.empty()) pieces.emplace_back();
        return pieces.back();
    }
    void add(std::string&& piece) {
        pieces.push_back(std::move(piece));
        pieces.emplace_back();
    }
    std::string str() const {
        std::string s;
        for (const std::string& p : pieces) s += p;
        return s;
    }
    // Writes every piece to F; false on a write error.
    bool write_to(std::FILE* f) const {
        for (const std::string& p : pieces) {
            if (!p.empty() && std::fwrite(p.data(), 1, p.size(), f) != p.size()) return false;
        }
        return std::fflush(f) == 0;
    }
};

}  // namespace coaxleak
