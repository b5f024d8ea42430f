// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/gbtext.h"

#include <iconv.h>

#include <cstring>

namespace {

// Converts in to out with a fresh conversion; false when iconv refuses any of it.
bool convert(const char* to, const char* from, const char* in, size_t in_size, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return false;
    char buf[64];
    char* ip = const_cast<char*>(in);
    char* op = buf;
    size_t il = in_size, ol = sizeof buf;
    // A multibyte sequence cut short at the end of in makes iconv return -1, as does output beyond
    // the 64 bytes of buf.
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && il == 0;
    iconv_close(cd);
    // On failure out keeps its old value.
    if (ok) out.assign(buf, size_t(op - buf));
    return ok;
}

}  // namespace

std::string gb_to_utf8(uint8_t b1, uint8_t b2) {
    if (!gb_byte(b1) || !gb_byte(b2)) return "";
    const char in[2] = {char(b1), char(b2)};
    std::string out;
    // Two bytes in range can still be an unassigned code, which convert refuses.
    return convert("UTF-8", "GB2312", in, 2, out) ? out : "";
}

bool utf8_to_gb(const std::string& text, uint8_t code[2]) {
    std::string out;
    if (text.empty() || text.size() > 8 || !convert("GB2312", "UTF-8", text.data(), text.size(), out)) return false;
    // The size alone is not enough: "ab" also converts to two bytes, 0x61 0x62, and fails gb_byte.
    if (out.size() != 2 || !gb_byte(uint8_t(out[0])) || !gb_byte(uint8_t(out[1]))) return false;
    code[0] = uint8_t(out[0]);
    code[1] = uint8_t(out[1]);
    return true;
}

bool first_gb_character(const char* utf8, uint8_t code[2]) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        // The length of this UTF-8 sequence from its lead byte.
        size_t n = *p < 0x80 ? 1 : (*p >> 5) == 0x6 ? 2 : (*p >> 4) == 0xE ? 3 : (*p >> 3) == 0x1E ? 4 : 1;
        // The NUL is no continuation byte, so a sequence cut short by the end of the text stops
        // the count there.
        size_t have = 1;
        while (have < n && (p[have] & 0xC0) == 0x80) ++have;
        if (have == n && n > 1 && utf8_to_gb(std::string(reinterpret_cast<const char*>(p), n), code)) return true;
        // Steps over only the bytes that matched: for E4 B8 41, n is 3 but have is 2, and the scan
        // resumes at 41.
        p += have;
    }
    return false;
}
