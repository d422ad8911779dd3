#pragma once
// Pictures of sky objects fetched by name from the data server ("<base>/orvella/images/<name>.jpg").

#include <functional>
#include <optional>
#include <string>

namespace orvella {

// An image as it came from the server, checked to be a JPEG or PNG picture whose size could be read.
// The view layer turns the bytes into pixels with its own decoder.
struct RemoteImage {
    enum class Format { jpeg, png };
    Format format = Format::jpeg;
    int width = 0;
    int height = 0;
    std::string bytes;
};

// Reads the format and size of an encoded JPEG or PNG picture; nothing when the bytes are neither.
std::optional<RemoteImage> decodeRemoteImage(std::string bytes);

// The file name of an object's picture: blanks and "/" become "_", then every byte outside
// A-Z a-z 0-9 "-" "_" "." "~" is percent-encoded, and ".jpg" is appended. The result is one safe path
// segment, both in an address and as a file name.
std::string remoteImageFileName(const std::string& name);

// The address of the picture, or empty text when no data server is set.
std::string remoteImageURL(const std::string& name);

// Fetches the picture and calls `completion` on the main queue with it; on any failure (no name, no
// server, transport error, status 400 or more, no body, not a picture) the completion is never called.
// Only transport errors are logged.
void fetchRemoteImage(const std::optional<std::string>& named, std::function<void(RemoteImage)> completion);

} // namespace orvella
