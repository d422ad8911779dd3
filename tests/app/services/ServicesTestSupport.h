#pragma once
// Helpers of the desktop services' tests: the one QApplication, AES decryption for the receiving end of
// usage messages, a UDP receiver on the loopback interface and a log capture.

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace orvella::test {

// Makes the QApplication of this test run when there is none yet (headless).
void ensureServicesApplication();

// AES-128-ECB decryption with PKCS#7 padding, as the collection server does it; nothing when the
// ciphertext or its padding is wrong.
std::optional<std::string> aesDecrypt(const std::string& keyHex, const std::string& ciphertext);

// A UDP socket bound to a free loopback port.
class UdpReceiver {
public:
    UdpReceiver();
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;
    std::uint16_t port() const { return port_; }
    // The next datagram, or nothing after `seconds`.
    std::optional<std::string> receive(double seconds = 2);

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// Collects the logger's lines while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::string text() const { return out_.str(); }
    // How often the text occurs in the captured lines.
    int count(const std::string& text) const;

private:
    std::ostringstream out_;
};

} // namespace orvella::test

namespace orvella::test {

// True inside the private session bus that rerunOnPrivateBus starts.
bool insidePrivateBus();
// Runs the current test again in a child process under dbus-run-session (a private session bus that
// ends with the child) and returns its exit status; nothing when dbus-run-session is not installed.
std::optional<int> rerunOnPrivateBus();

// Processes Qt events (and the manual main queue) until `done` holds or `seconds` pass.
bool pumpEventsUntil(const std::function<bool()>& done, double seconds = 5);

} // namespace orvella::test
