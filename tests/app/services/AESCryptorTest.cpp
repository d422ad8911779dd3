/*
 * Checks the cryptor against known-answer AES-128 vectors. It also checks that every output
 * carries PKCS#7 padding up to the next whole block, a full extra block when the input is already
 * aligned. An independent decryption from the test support must restore each plaintext, and the
 * last test covers which hex key strings are accepted.
 */
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "app/services/AESCryptor.h"

using namespace orvella;

namespace {
// Reads two hex digits per byte; the i + 1 bound drops a lone trailing digit, and std::stoi throws
// if a pair is not hex.
std::string bytes(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}
// Lower case, high nibble first: the byte 0x3a gives "3a".
std::string hexOf(const std::string& data) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : data) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}
// A key that does not parse fails the test but still yields a cryptor over a default-constructed
// Key, so the caller can go on.
AESCryptor cryptor(const std::string& keyHex) {
    auto key = AESCryptor::keyFromHex(keyHex);
    EXPECT_TRUE(key);
    return AESCryptor(key.value_or(AESCryptor::Key{}));
}
} // namespace

// FIPS-197, appendix C.1 (AES-128).
TEST(AESCryptor, BlockCipherMatchesFips197) {
    auto out = cryptor("000102030405060708090a0b0c0d0e0f").encrypt(bytes("00112233445566778899aabbccddeeff"));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 32u); // a whole block of padding follows a full block
    // Only the first block is the vector's ciphertext; the second encrypts the padding.
    EXPECT_EQ(hexOf(out->substr(0, 16)), "69c4e0d86a7b0430d8cdb78070b4c55a");
}

// NIST SP 800-38A, F.1.1 ECB-AES128.Encrypt: four blocks, then the padding block.
TEST(AESCryptor, EcbMatchesSp80038A) {
    const std::string key = "2b7e151628aed2a6abf7158809cf4f3c";
    const std::string plain = "6bc1bee22e409f96e93d7e117393172a"
                              "ae2d8a571e03ac9c9eb76fac45af8e51"
                              "30c81c46a35ce411e5fbc1191a0a52ef"
                              "f69f2445df4f9b17ad2b417be66c3710";
    auto out = cryptor(key).encrypt(bytes(plain));
    ASSERT_TRUE(out);
    // Sixty-four plaintext bytes are block-aligned, so 64 + 16 bytes of padding make 80.
    ASSERT_EQ(out->size(), 80u);
    EXPECT_EQ(hexOf(out->substr(0, 64)), "3ad77bb40d7a3660a89ecaf32466ef97"
                                         "f5d3d58503b9699de785895a96fdbaaf"
                                         "43b1cd7f598ece23881b00e3ed030688"
                                         "7b0c785e27e8ad3f8223207104725dd4");
    // The last block is sixteen bytes of 0x10, as PKCS#7 pads a whole block.
    EXPECT_EQ(cryptor(key).encrypt(std::string(16, '\x10'))->substr(0, 16), out->substr(64));
}

TEST(AESCryptor, PadsToTheNextWholeBlockAndDecryptsBack) {
    const std::string key = "2b7e151628aed2a6abf7158809cf4f3c";
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 100u}) {
        SCOPED_TRACE(length);
        const std::string plain(length, 'a');
        auto out = cryptor(key).encrypt(plain);
        ASSERT_TRUE(out);
        // One padding block is always added: 0 and 15 give 16, 16 and 17 give 32, and 100 gives 7
        // × 16 = 112.
        EXPECT_EQ(out->size(), (length / 16 + 1) * 16);
        EXPECT_EQ(test::aesDecrypt(key, *out), plain);
    }
}

TEST(AESCryptor, KeyIsExactly32HexDigits) {
    EXPECT_TRUE(AESCryptor::keyFromHex("2B7E151628AED2A6ABF7158809CF4F3C"));
    // Rejected: empty, too short, 31 and 34 digits, a non-hex g, and a leading space; the
    // upper-case key above passes.
    for (const char* bad :
         {"", "2b7e", "2b7e151628aed2a6abf7158809cf4f3", "2b7e151628aed2a6abf7158809cf4f3c00",
          "2b7e151628aed2a6abf7158809cf4f3g", " b7e151628aed2a6abf7158809cf4f3c"}) {
        EXPECT_FALSE(AESCryptor::keyFromHex(bad)) << bad;
    }
}
