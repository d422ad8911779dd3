#pragma once
// AES-128 in ECB mode with PKCS#7 padding, as the collection server expects (OpenSSL's libcrypto).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvella {

class AESCryptor {
public:
    using Key = std::array<std::uint8_t, 16>;

    explicit AESCryptor(const Key& key) : aes_(key) {}

    // Exactly 32 hexadecimal digits (either case) as 16 bytes; nothing for any other text.
    static std::optional<Key> keyFromHex(std::string_view text);

    // The ciphertext: the next multiple of 16 bytes above the input's length (a whole block of padding
    // when the length is already a multiple of 16). Nothing when the cipher fails.
    std::optional<std::string> encrypt(std::string_view bytes) const;

private:
    Key aes_;
};

} // namespace orvella
