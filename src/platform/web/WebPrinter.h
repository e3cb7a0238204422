// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The browser edition's printer: the page shows the copy in its print view,
// asks for the browser's print dialog and offers the copy as a text file.
#include "program/printer.h"

namespace coaxleak {

class WebPrinter : public PrintService {
public:
    void print(const std::string& text) override;
};

}  // namespace coaxleak
