// What the harnesses share: a failed property ends the run with a message
// (libFuzzer then keeps the input), the reading of a harness's parameters
// from the bytes after the text, and the checks of code page 932 text and
// of the library's message boxes.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace zerkon::fuzz {

[[noreturn]] inline void Fail(const char *file, int line, const char *what) {
    std::fprintf(stderr, "\n%s:%d: property failed: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

// A property of the result; the input that breaks it is kept as a crash.
#define FUZZ_CHECK(condition) \
    ((condition) ? (void)0 : ::zerkon::fuzz::Fail(__FILE__, __LINE__, #condition))

// Two doubles that are the same result: equal bits, or both NaN.
inline bool SameValue(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// An input is the text (up to its first zero byte) and, after that byte,
// the parameters of the call. The parameters are read one at a time; once
// they run out, every read gives its default, so a plain text file is a
// complete input.
struct Input {
    std::string text;
    std::string_view parameters;

    static Input Split(const uint8_t *data, size_t size) {
        const std::string_view bytes(reinterpret_cast<const char *>(data), size);
        const size_t zero = bytes.find('\0');
        Input input;
        input.text = std::string(bytes.substr(0, zero));
        if (zero != std::string_view::npos) input.parameters = bytes.substr(zero + 1);
        return input;
    }

    bool HasMore() const { return !parameters.empty(); }

    uint8_t Byte(uint8_t fallback = 0) {
        if (parameters.empty()) return fallback;
        const auto b = static_cast<uint8_t>(parameters.front());
        parameters.remove_prefix(1);
        return b;
    }

    uint32_t Word(uint32_t fallback = 0) {
        if (parameters.size() < 4) return fallback;
        uint32_t w;
        std::memcpy(&w, parameters.data(), 4);
        parameters.remove_prefix(4);
        return w;
    }

    // A selector byte, then: below 0x80 one of the values that tend to
    // matter (zero, signs, units, domain edges, overflow, NaN), else the
    // eight bytes that follow taken as the double's bits.
    double Number(double fallback) {
        static constexpr double kInf = std::numeric_limits<double>::infinity();
        static constexpr double kValues[] = {
            0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, -0.5, 3.0, 10.0, -10.0, 0.01, 1e-3,
            1.5707963267948966, 3.141592653589793, -3.141592653589793, 709.0, 709.8, -708.0,
            -708.5, 1e-300, 4.9e-324, -4.9e-324, 1e300, -1e300, 1.7976931348623157e308,
            -1.7976931348623157e308, kInf, -kInf, std::numeric_limits<double>::quiet_NaN(),
            2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0, 1e15, 0.999999, 1.000001,
            100000.0, 1e8, 0.006, -0.006, 7.0, 1e-8};
        constexpr size_t kCount = sizeof kValues / sizeof kValues[0];
        if (parameters.empty()) return fallback;
        const uint8_t selector = Byte();
        if (selector < 0x80) return kValues[selector % kCount];
        if (parameters.size() < 8) return fallback;
        double value;
        std::memcpy(&value, parameters.data(), 8);
        parameters.remove_prefix(8);
        return value;
    }
};

// Code page 932: a lead byte 0x81-0x9F or 0xE0-0xFC is followed by a trail
// byte 0x40-0x7E or 0x80-0xFC; every other byte stands alone.
inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

inline bool IsWellFormedCp932(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) return false;
        if (!IsLeadByte(c)) continue;
        if (i + 1 >= text.size() || !IsTrailByte(static_cast<unsigned char>(text[i + 1]))) return false;
        ++i;
    }
    return true;
}

}  // namespace zerkon::fuzz
