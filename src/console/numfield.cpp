// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as text. Writing works on the decimal digits of the value as the
// library's exact conversion gives them, so every rounding is done on a digit
// string and never with floating-point arithmetic; reading checks the
// grammar by hand and then converts with the library's exact conversion.
// Where the C++ library has no floating-point <charconv> (the WebAssembly
// build's), the C library's exact printf and strtod take its place; a
// differential test checks that both give the same text and the same bits.
#include "console/numfield.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define COAXLEAK_FLOAT_CHARCONV 1
#else
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#endif

namespace coaxleak {

namespace {

#if defined(__cpp_lib_bit_cast) && __cpp_lib_bit_cast >= 201806L
std::uint64_t bits_of(double v) { return std::bit_cast<std::uint64_t>(v); }
#else
std::uint64_t bits_of(double v) { return __builtin_bit_cast(std::uint64_t, v); }
#endif

// `v` in the exponent form with `precision` digits after the point,
// d.ddde[+-]xx[x], correctly rounded from the exact binary value (a tie to
// even); returns the end of the text.
char* write_scientific(char* first, char* last, double v, int precision) {
#ifdef COAXLEAK_FLOAT_CHARCONV
    return std::to_chars(first, last, v, std::chars_format::scientific, precision).ptr;
#else
    const int n = std::snprintf(first, static_cast<std::size_t>(last - first), "%.*e", precision, v);
    return first + n;
#endif
}

// Reads [first, last), a decimal number in the canonical form
// -ddd.ddde-xx, exactly rounded. As std::from_chars does: a result too large
// or too small for a double is std::errc::result_out_of_range.
std::from_chars_result read_decimal(const char* first, const char* last, double& v) {
#ifdef COAXLEAK_FLOAT_CHARCONV
    return std::from_chars(first, last, v);
#else
    char text[128];
    const auto len = static_cast<std::size_t>(last - first);
    if (len >= sizeof text) return {first, std::errc::invalid_argument};
    std::memcpy(text, first, len);
    text[len] = '\0';
    char* end = nullptr;
    errno = 0;
    const double r = std::strtod(text, &end);
    const char* ptr = first + (end - text);
    if (errno == ERANGE && (std::isinf(r) || r == 0)) return {ptr, std::errc::result_out_of_range};
    v = r;
    return {ptr, std::errc()};
#endif
}

constexpr int SIG_DIGITS = 18;       // significant digits kept of a magnitude
constexpr int EXP_FORM_FROM = 36;    // decimal exponent from which the E form is used
constexpr int MAX_DECIMALS = 64;     // larger requests are cut to this
constexpr std::size_t MAX_RUN = 64;  // characters of a typed number that count
constexpr int EXP_LIMIT = 4999;      // a typed exponent must be below this

constexpr std::uint64_t POW10_18 = 1000000000000000000ULL;

// The magnitude of a finite value to SIG_DIGITS significant digits:
// digits * 10^(exp10 - 17), with 10^17 <= digits < 10^18 (or digits == 0).
struct Digits18 {
    std::uint64_t digits = 0;
    int exp10 = 0;  // decimal exponent of the first digit
};

// True when the finite positive double `v` is exactly n * 10^p, n odd.
bool equals_odd_decimal(double v, std::uint64_t n, int p) {
    // v = m * 2^e with m odd. n * 10^p = n * 2^p * 5^p with n odd, so the two
    // agree only when e == p and m * 5^(-p) == n; n has 19 digits and m at
    // most 16, so that needs p < 0.
    if (p >= 0) return false;
    const auto bits = bits_of(v);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t m = bits & ((1ULL << 52) - 1);
    int e = -1074;
    if (field != 0) {
        m |= 1ULL << 52;
        e = field - 1075;
    }
    if (m == 0) return false;
    while ((m & 1) == 0) {
        m >>= 1;
        ++e;
    }
    if (e != p) return false;
    for (int i = 0; i < -p; ++i) {
        if (m > n / 5) return false;
        m *= 5;
    }
    return m == n;
}

// Rounds a finite magnitude to 18 significant digits, a half away from zero.
Digits18 to_digits18(double mag) {
    // The library gives the 18 digits correctly rounded from the exact binary
    // value, a tie to even. A tie is possible (2^-26 has exactly 19
    // significant digits, the last a 5), and where the even neighbour was the
    // lower one it is moved up, so that a half always goes away from zero.
    char buf[40];
    const char* const end = write_scientific(buf, buf + sizeof buf, mag, SIG_DIGITS - 1);
    // buf: d.ddddddddddddddddde[+-]xx[x]
    Digits18 out;
    out.digits = static_cast<std::uint64_t>(buf[0] - '0');
    for (int i = 2; i < SIG_DIGITS + 1; ++i) out.digits = out.digits * 10 + static_cast<std::uint64_t>(buf[i] - '0');
    const char* p = buf + SIG_DIGITS + 2;  // exponent sign
    const bool neg_exp = *p == '-';
    int x = 0;
    for (++p; p < end; ++p) x = x * 10 + (*p - '0');
    out.exp10 = neg_exp ? -x : x;
    if (out.digits != 0 && out.digits % 2 == 0 &&
        equals_odd_decimal(mag, out.digits * 10 + 5, out.exp10 - SIG_DIGITS)) {
        if (++out.digits == POW10_18) {
            out.digits = POW10_18 / 10;
            ++out.exp10;
        }
    }
    return out;
}

// Writes the 18 digits of `d` into `dst` (no terminator).
void put_digits18(std::uint64_t d, char* dst) {
    for (int i = SIG_DIGITS - 1; i >= 0; --i) {
        dst[i] = static_cast<char>('0' + d % 10);
        d /= 10;
    }
}

// Text of a value, without the padding, into `out`; returns its length.
// `out` holds at least 1 + 36 + 1 + MAX_DECIMALS characters.
std::size_t field_text(double value, int decimals, char* out) {
    if (std::isnan(value)) {
        std::memcpy(out, "NAN", 3);
        return 3;
    }
    // A negative zero counts as zero, not as a negative value: the sign goes
    // with "value < 0", so -0.0 is written without a minus while -0.04 with
    // one decimal is "-0.0".
    const bool negative = value < 0;
    if (std::isinf(value)) {
        if (negative) {
            std::memcpy(out, "-INF", 4);
            return 4;
        }
        std::memcpy(out, "INF", 3);
        return 3;
    }
    const Digits18 dg = to_digits18(std::fabs(value));
    char sig[SIG_DIGITS];
    put_digits18(dg.digits, sig);
    std::size_t n = 0;

    if (dg.digits != 0 && dg.exp10 >= EXP_FORM_FROM) {
        // Blank or minus, d.ddddddddddddddddd, E, sign, four exponent digits.
        out[n++] = negative ? '-' : ' ';
        out[n++] = sig[0];
        out[n++] = '.';
        std::memcpy(out + n, sig + 1, SIG_DIGITS - 1);
        n += SIG_DIGITS - 1;
        out[n++] = 'E';
        out[n++] = '+';
        int x = dg.exp10;  // at most 308
        for (int div = 1000; div >= 1; div /= 10) {
            out[n++] = static_cast<char>('0' + (x / div) % 10);
        }
        return n;
    }

    // The value in units of 10^-decimals, as a digit string: the digits of
    // the 18-digit magnitude up to the last kept place, then rounded on the
    // first dropped digit, a half away from zero.
    char units[1 + EXP_FORM_FROM + MAX_DECIMALS];
    std::size_t u = 0;
    const int keep = dg.exp10 + 1 + decimals;  // digits of `sig` up to the last decimal
    if (dg.digits == 0 || keep < 0) {
        units[u++] = '0';
    } else if (keep == 0) {
        units[u++] = sig[0] >= '5' ? '1' : '0';
    } else if (keep >= SIG_DIGITS) {
        std::memcpy(units, sig, SIG_DIGITS);
        u = SIG_DIGITS;
        while (u < static_cast<std::size_t>(keep)) units[u++] = '0';
    } else {
        const auto k = static_cast<std::size_t>(keep);
        std::memcpy(units + 1, sig, k);  // units[0] is room for a carry
        u = k + 1;
        units[0] = '0';
        if (sig[k] >= '5') {
            std::size_t i = k;
            while (units[i] == '9') units[i--] = '0';
            ++units[i];
        }
    }
    // Drop leading zeros, then keep at least one integer digit.
    std::size_t first = 0;
    while (first < u && units[first] == '0') ++first;
    const std::size_t len = u - first;
    const auto dec = static_cast<std::size_t>(decimals);
    if (negative) out[n++] = '-';
    if (len <= dec) {
        out[n++] = '0';
        if (dec > 0) {
            out[n++] = '.';
            for (std::size_t i = len; i < dec; ++i) out[n++] = '0';
            std::memcpy(out + n, units + first, len);
            n += len;
        }
    } else {
        const std::size_t int_len = len - dec;
        std::memcpy(out + n, units + first, int_len);
        n += int_len;
        if (dec > 0) {
            out[n++] = '.';
            std::memcpy(out + n, units + first + int_len, dec);
            n += dec;
        }
    }
    return n;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string format_field(double value, int width, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > MAX_DECIMALS) decimals = MAX_DECIMALS;
    char text[2 + EXP_FORM_FROM + MAX_DECIMALS];
    const std::size_t n = field_text(value, decimals, text);
    const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > n ? static_cast<std::size_t>(width) - n : 0;
    std::string s;
    s.reserve(pad + n);
    s.append(pad, ' ');
    s.append(text, n);
    return s;
}

void write_field(Console& con, double value, int width, int decimals) {
    con.write(format_field(value, width, decimals));
}

namespace {

// `mag` (finite, positive) with `mantissa_decimals` decimals in the
// exponent form: "1.235E+5", "1E+300"; with `plus` false, "1E300". The
// significand is rounded by the fixed form's own steps: the magnitude to 18
// significant digits, then a first dropped digit of 5 or more rounds up, so
// that 17665000 is 1.767E+7 as its fixed form would round it, never the
// library's tie to even on the binary value.
std::string exponent_text(double mag, int mantissa_decimals, bool plus) {
    const Digits18 dg = to_digits18(mag);
    char sig[SIG_DIGITS];
    put_digits18(dg.digits, sig);
    int exp10 = dg.digits == 0 ? 0 : dg.exp10;
    const auto keep = static_cast<std::size_t>(mantissa_decimals) + 1;  // significant digits shown
    std::string digits(keep, '0');
    std::memcpy(digits.data(), sig, std::min(keep, static_cast<std::size_t>(SIG_DIGITS)));
    if (keep < static_cast<std::size_t>(SIG_DIGITS) && sig[keep] >= '5') {
        std::size_t i = keep;
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            // 9.99.. rounds to 10.0..: one digit fewer below the point.
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exp10;
        } else {
            ++digits[i - 1];
        }
    }
    std::string out(1, digits[0]);
    if (mantissa_decimals > 0) {
        out.push_back('.');
        out.append(digits, 1, std::string::npos);
    }
    out.push_back('E');
    if (exp10 < 0) {
        out.push_back('-');
    } else if (plus) {
        out.push_back('+');
    }
    out += std::to_string(exp10 < 0 ? -exp10 : exp10);
    return out;
}

}  // namespace

std::string fitted_field(double value, int width, int decimals) {
    std::string fixed = format_field(value, width, decimals);
    if (fixed.size() <= static_cast<std::size_t>(std::max(width, 0)) || !std::isfinite(value)) return fixed;
    const std::string sign = std::signbit(value) ? "-" : "";
    const double mag = std::fabs(value);
    std::string shortest;
    for (bool plus : {true, false}) {
        for (int mantissa_decimals = std::max(width, 0); mantissa_decimals >= 0; --mantissa_decimals) {
            shortest = sign + exponent_text(mag, mantissa_decimals, plus);
            if (shortest.size() <= static_cast<std::size_t>(width))
                return std::string(static_cast<std::size_t>(width) - shortest.size(), ' ') + shortest;
        }
    }
    return shortest.size() < fixed.size() ? shortest : fixed;
}

void write_fitted_field(Console& con, double value, int width, int decimals) {
    con.write(fitted_field(value, width, decimals));
}

// The grammar of a typed number:
//   [+|-] digits [. digits] [(E|e) [+|-] (digits | $ hexdigits)]
// where the mantissa needs at least one digit or the point, and the exponent
// part, when its letter is there, needs at least one digit. A "$" with
// hexadecimal digits is another way of writing the exponent's value after
// the E and its sign: "1E$10" is 1E16 and "2e-$A" is 2e-10; the E cannot be
// left out ("1$10" is not a number). The exponent's value, however written,
// must be below 4999 in magnitude.
bool parse_number(std::string_view run, double& value) {
    std::size_t i = 0;
    const std::size_t n = run.size();
    bool negative = false;
    if (i < n && (run[i] == '+' || run[i] == '-')) negative = run[i++] == '-';
    const std::size_t int_begin = i;
    while (i < n && is_digit(run[i])) ++i;
    const std::size_t int_end = i;
    bool point = false;
    std::size_t frac_begin = i, frac_end = i;
    if (i < n && run[i] == '.') {
        point = true;
        frac_begin = ++i;
        while (i < n && is_digit(run[i])) ++i;
        frac_end = i;
    }
    if (int_end == int_begin && !point) return false;

    long exponent = 0;
    if (i < n && (run[i] == 'E' || run[i] == 'e')) {
        ++i;
        bool exp_negative = false;
        if (i < n && (run[i] == '+' || run[i] == '-')) exp_negative = run[i++] == '-';
        const std::size_t exp_begin = i;
        if (i < n && run[i] == '$') {
            ++i;
            const std::size_t hex_begin = i;
            for (int h; i < n && (h = hex_value(run[i])) >= 0; ++i) {
                if (exponent < EXP_LIMIT) exponent = exponent * 16 + h;
            }
            if (i == hex_begin) return false;
        } else {
            while (i < n && is_digit(run[i])) {
                if (exponent < EXP_LIMIT) exponent = exponent * 10 + (run[i] - '0');
                ++i;
            }
            if (i == exp_begin) return false;
        }
        if (exponent >= EXP_LIMIT) return false;
        if (exp_negative) exponent = -exponent;
    }
    if (i != n) return false;

    // Rewrite in the form the library reads: sign, digits, point, digits, e,
    // decimal exponent. At most 64 + 9 characters.
    char buf[MAX_RUN + 16];
    std::size_t b = 0;
    if (negative) buf[b++] = '-';
    if (int_end == int_begin) buf[b++] = '0';
    for (std::size_t k = int_begin; k < int_end; ++k) buf[b++] = run[k];
    buf[b++] = '.';
    if (frac_end == frac_begin) buf[b++] = '0';
    for (std::size_t k = frac_begin; k < frac_end; ++k) buf[b++] = run[k];
    buf[b++] = 'e';
    const auto er = std::to_chars(buf + b, buf + sizeof buf, exponent);
    double v = 0;
    const auto res = read_decimal(buf, er.ptr, v);
    if (res.ec == std::errc::result_out_of_range) {
        // Out of range one way or the other: find the decimal exponent of the
        // first nonzero digit. A large one is an overflow, which fails; a
        // small one an underflow, which reads as zero.
        long lead = 0;
        std::size_t k = int_begin;
        while (k < int_end && run[k] == '0') ++k;
        if (k < int_end) {
            lead = static_cast<long>(int_end - k) - 1;
        } else {
            std::size_t j = frac_begin;
            while (j < frac_end && run[j] == '0') ++j;
            lead = -static_cast<long>(j - frac_begin) - 1;
        }
        if (lead + exponent > 0) return false;
        value = negative ? -0.0 : 0.0;
        return true;
    }
    if (res.ec != std::errc() || res.ptr != er.ptr || !std::isfinite(v)) return false;
    value = v;
    return true;
}

void read_number(Console& con, double& value) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    for (;;) {
        while (!con.pending_empty() && blank(con.pending_peek())) con.pending_advance();
        if (!con.pending_empty()) break;
        con.read_line();
    }
    char run[MAX_RUN];
    std::size_t len = 0;
    while (!con.pending_empty() && !blank(con.pending_peek())) {
        if (len < MAX_RUN) run[len++] = con.pending_peek();
        con.pending_advance();
    }
    if (!parse_number(std::string_view(run, len), value)) {
        value = 0;
        con.set_ioresult(IO_BAD_NUMBER);
    }
}

}  // namespace coaxleak
