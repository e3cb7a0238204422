// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a printed copy of the screen goes.
#include <string>

namespace coaxleak {

class PrintService {
public:
    virtual ~PrintService() = default;
    // Hands over the plain text of the screen. Reports nothing: a missing or
    // failing printer is not the caller's business.
    virtual void print(const std::string& text) = 0;
};

}  // namespace coaxleak
