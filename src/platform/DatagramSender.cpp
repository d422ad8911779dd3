#include "platform/DatagramSender.h"

#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace orvella {

UdpDatagramSender::~UdpDatagramSender() {
    if (socket_ >= 0) ::close(socket_);
}

int UdpDatagramSender::socketsOpened() const {
    std::lock_guard guard(lock_);
    return socketsOpened_;
}

std::optional<std::string> UdpDatagramSender::resolveLocked(const std::string& host, std::uint16_t port) {
    if (!address_.empty() && host == host_ && port == port_) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0 || !found) {
        return std::string("cannot resolve the host: ") + ::gai_strerror(rc);
    }
    address_.assign(reinterpret_cast<const char*>(found->ai_addr), found->ai_addrlen);
    const int family = found->ai_family;
    ::freeaddrinfo(found);
    host_ = host;
    port_ = port;
    if (socket_ >= 0 && family != family_) {
        ::close(socket_);
        socket_ = -1;
    }
    family_ = family;
    return std::nullopt;
}

std::optional<std::string> UdpDatagramSender::send(const std::string& host, std::uint16_t port,
                                                   std::string_view bytes) {
    std::lock_guard guard(lock_);
    if (host.empty()) return std::string("no host");
    if (auto error = resolveLocked(host, port)) return error;
    if (socket_ < 0) {
        socket_ = ::socket(family_, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        if (socket_ < 0) return std::string("cannot open a socket: ") + std::strerror(errno);
        ++socketsOpened_;
    }
    const ssize_t sent =
        ::sendto(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(address_.data()), static_cast<socklen_t>(address_.size()));
    if (sent < 0) return std::string(std::strerror(errno));
    if (static_cast<std::size_t>(sent) != bytes.size()) return std::string("datagram cut short");
    return std::nullopt;
}

} // namespace orvella
