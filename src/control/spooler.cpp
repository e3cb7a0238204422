// Placeholder until the print path lands.
#include "control/spooler.h"

namespace coaxleak {
void SpoolerPrinter::print(const std::string&) {}
}  // namespace coaxleak
