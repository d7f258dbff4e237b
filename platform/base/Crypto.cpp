/*
 * Computes MD5 digests through OpenSSL's EVP interface and turns bytes into hex digits. It also
 * converts between bytes and padded Base64 with OpenSSL's block encoder and decoder. md5Hex simply
 * feeds md5 into hex. base64Decode checks and strips the text itself before the decoder runs, then
 * cuts off the zero bytes the decoder yields for padding.
 */
#include "base/Crypto.h"

#include <openssl/evp.h>
#include <openssl/md5.h>

namespace base::crypto {

std::string md5(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), len);
}

// Each byte gives its high nibble, then its low nibble, so 0x3A becomes "3a", or "3A" when upper
// is set.
std::string hex(std::string_view bytes, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

std::string md5Hex(std::string_view bytes, bool upper) { return hex(md5(bytes), upper); }

std::string base64Encode(std::string_view bytes) {
    // Four characters for every started group of three bytes: 5 bytes give 4 * (7 / 3) = 8
    // characters.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // A negative count from the encoder yields empty output.
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '/' || c == '=';
        if (!ok) return std::nullopt;
        clean += c;
    }
    // Base64 comes in groups of four characters, so a cleaned length that is not a multiple of
    // four is refused before decoding.
    if (clean.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    while (pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
    if (pad > 2) return std::nullopt;
    // Text such as "QQ==QQ==" has '=' before its trailing run and is refused here.
    if (clean.find('=') < clean.size() - pad) return std::nullopt;  // '=' only at the end
    // Three bytes per group of four characters: "QUI=" (pad 1) decodes to 3 bytes, and the resize
    // below cuts them to the 2 bytes "AB".
    std::string out(clean.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    out.resize(static_cast<size_t>(n) - pad);  // DecodeBlock counts the padding as zero bytes
    return out;
}

}  // namespace base::crypto
