#pragma once
// The print-screen service of this platform: the print spooler (lp, else
// lpr), or where there is none the file coaxleak.prn in the working directory.
#include "control/printer.h"

namespace coaxleak {

class SpoolerPrinter : public PrintService {
public:
    void print(const std::string& text) override;
};

}  // namespace coaxleak
