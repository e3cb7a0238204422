// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A print service that keeps every copy it is handed.
#include <string>
#include <vector>

#include "program/printer.h"

namespace coaxleak::testing {

class RecordingPrinter : public PrintService {
public:
    void print(const std::string& text) override { copies.push_back(text); }
    std::vector<std::string> copies;
};

}  // namespace coaxleak::testing
