#pragma once
// Application-specific settings that the feeds need: where the data server is. Its base address (scheme
// and host, e.g. "https://data.example.org") is the user default "dataServerAddress"; when it is absent or
// empty no feed address exists, no request is made and the built-in copies serve.

#include <string>

namespace orvella {

class AppSpecific {
public:
    static AppSpecific& shared();

    static constexpr const char* kDataServerAddressKey = "dataServerAddress";

    // The base address without a trailing "/", or empty text when none is set.
    std::string dataServerAddress() const;
    // The base address followed by `path`; empty text when no base address is set.
    std::string dataServerURL(const std::string& path) const;

    std::string moonsURL() const;
    std::string asteroidOrbitsURL() const;
    // The built-in moons file ("file://" address; empty text when the resources do not hold it).
    std::string moonDataLocalURL() const;

private:
    AppSpecific() = default;
};

} // namespace orvella
