// Placeholder until the number fields land.
#include "console/numfield.h"
#include <cstdio>
namespace coaxleak {
std::string format_field(double value, int width, int decimals) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
    return buf;
}
void write_field(Console& con, double value, int width, int decimals) { con.write(format_field(value, width, decimals)); }
bool parse_number(std::string_view, double& value) { value = 0; return false; }
void read_number(Console& con, double& value) { value = 0; con.set_ioresult(IO_BAD_NUMBER); }
}  // namespace coaxleak
