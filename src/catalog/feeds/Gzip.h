#pragma once
// gzip decompression of downloaded feeds.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvella {

// Feeds larger than this once decompressed are refused, so a hostile answer cannot exhaust memory.
inline constexpr std::size_t kMaxDecompressedSize = std::size_t(256) << 20;

// The decompressed bytes of a gzip stream (several members are joined), or nothing when the data is not
// gzip, is damaged or truncated, or would exceed `limit` bytes (then `tooLarge`, when given, is set; it is
// cleared otherwise). Inflating stops as soon as the limit is passed. Under an InterruptionScope the
// unpacking is given up (WorkInterrupted) at an interruption point after every mebibyte of output.
std::optional<std::string> gunzip(std::string_view data, std::size_t limit = kMaxDecompressedSize,
                                  bool* tooLarge = nullptr);

} // namespace orvella
