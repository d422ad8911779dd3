/*
 * Turns a 32-digit hexadecimal text into a 16-byte key and encrypts byte strings with it through
 * OpenSSL's EVP interface, one fresh cipher context per call. Each failure gives an empty
 * optional, never a partial result.
 */
#include "app/services/AESCryptor.h"

#include <memory>

#include <openssl/evp.h>

namespace orvella {

std::optional<AESCryptor::Key> AESCryptor::keyFromHex(std::string_view text) {
    // Each pair of digits makes one byte, high digit first: "1f" gives 31. Any other character
    // rejects the whole text.
    if (text.size() != 32) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return key;
}

std::optional<std::string> AESCryptor::encrypt(std::string_view bytes) const {
    // The unique_ptr frees the context on every return path, including the early failures.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    // ECB takes no IV, hence nullptr.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, aes_.data(), nullptr) != 1)
        return std::nullopt;
    if (EVP_CIPHER_CTX_set_padding(ctx.get(), 1) != 1) return std::nullopt;
    // Padding adds at most one block, so input plus 16 bytes is always room enough. A 20-byte
    // input gives 16 bytes from Update and 16 from Final, 32 in all.
    std::string out(bytes.size() + 16, '\0');
    int written = 0, last = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_EncryptUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size())) != 1)
        return std::nullopt;
    if (EVP_EncryptFinal_ex(ctx.get(), dst + written, &last) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

} // namespace orvella
