// The two characters of code page 932 that normalisation rewrites: the
// full-width blank, removed like a blank, and π, which becomes its value.
#pragma once

namespace ostrel::engine {

constexpr unsigned char kFullWidthLead = 0x81;
constexpr unsigned char kFullWidthBlankTrail = 0x40;
constexpr unsigned char kPiLead = 0x83;
constexpr unsigned char kPiTrail = 0xCE;
constexpr char kPiText[] = "3.1416";

}  // namespace ostrel::engine
