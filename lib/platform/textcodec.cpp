/*
 * Runs text through iconv in pieces of up to 256 output bytes, with code page 932 on one side and
 * the locale's encoding, looked up on each call, on the other. Failures show only in the returned
 * text.
 */
#include "textcodec.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace zerkon::text {

namespace {

constexpr const char *kSystemEncoding = "CP932";

bool IsPlainAscii(const char *codeset) {
    return std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0 ||
           std::strcmp(codeset, "POSIX") == 0 || std::strcmp(codeset, "C") == 0 ||
           codeset[0] == '\0';
}

}  // namespace

std::string UserEncoding() {
    const char *codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || IsPlainAscii(codeset)) return "UTF-8";
    return codeset;
}

std::string Convert(std::string_view input, const char *from, const char *to) {
    iconv_t cd = iconv_open(to, from);
    // Without a converter for the pair the input comes back unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(input);

    std::string out;
    out.reserve(input.size() * 2 + 8);
    char buffer[256];
    char *in = const_cast<char *>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        // Kept before rc is examined, because iconv may have written output before it stopped with
        // an error.
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: an unconvertible or incomplete sequence. Skip one
        // byte of input and mark it, so the rest still converts.
        out.push_back('?');
        // A three-byte UTF-8 character without a counterpart gives three marks, since its two
        // trailing bytes then fail one by one.
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char *dst = buffer;
    size_t dstLeft = sizeof buffer;
    // A call without input writes the closing shift sequence that a stateful target encoding
    // needs.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    iconv_close(cd);
    return out;
}

std::string ToUser(std::string_view cp932) {
    return Convert(cp932, kSystemEncoding, UserEncoding().c_str());
}

std::string FromUser(std::string_view user) {
    return Convert(user, UserEncoding().c_str(), kSystemEncoding);
}

}  // namespace zerkon::text
