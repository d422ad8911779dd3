#pragma once
// Sends single UDP datagrams to a host and port. Nothing is received, acknowledged or retried; a lost
// datagram is lost.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvella {

class DatagramSender {
public:
    virtual ~DatagramSender() = default;
    // Sends the bytes as one datagram. Returns an error text, or nothing when the datagram left.
    virtual std::optional<std::string> send(const std::string& host, std::uint16_t port,
                                            std::string_view bytes) = 0;
};

// A POSIX UDP socket, opened on the first send and reused for every later one. The host's address is
// looked up again whenever host or port change. Safe to call from several threads.
class UdpDatagramSender : public DatagramSender {
public:
    UdpDatagramSender() = default;
    ~UdpDatagramSender() override;
    UdpDatagramSender(const UdpDatagramSender&) = delete;
    UdpDatagramSender& operator=(const UdpDatagramSender&) = delete;

    std::optional<std::string> send(const std::string& host, std::uint16_t port,
                                    std::string_view bytes) override;

    // How many sockets this sender has opened (one, however many datagrams it sent, unless the address
    // family changed).
    int socketsOpened() const;

private:
    std::optional<std::string> resolveLocked(const std::string& host, std::uint16_t port);

    mutable std::mutex lock_;
    int socket_ = -1;
    int family_ = 0;
    std::string host_;
    std::uint16_t port_ = 0;
    std::string address_; // the resolved sockaddr's bytes
    int socketsOpened_ = 0;
};

} // namespace orvella
