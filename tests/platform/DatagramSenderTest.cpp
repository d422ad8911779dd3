/*
 * Checks the UDP sender against a loopback receiver: each send arrives as exactly one datagram
 * with its bytes unchanged, one socket serves every send, and a host that is empty or cannot be
 * resolved comes back as an error string with no socket opened.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/DatagramSender.h"

using namespace orvella;

namespace {
// A UDP socket bound to a free loopback port.
struct Receiver {
    int fd = -1;
    std::uint16_t port = 0;
    Receiver() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // A two-second receive timeout makes a lost datagram fail the test with an empty string
        // instead of hanging it.
        timeval tv{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Receiver() { ::close(fd); }
    std::string receive() {
        // 64 KiB covers the largest UDP payload, so no datagram is cut short.
        char buffer[65536];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        return n < 0 ? std::string() : std::string(buffer, std::size_t(n));
    }
};
} // namespace

TEST(DatagramSender, SendsEachMessageAsOneDatagramOverOneSocket) {
    Receiver receiver;
    UdpDatagramSender sender;
    // The explicit length of 11 keeps the leading NUL byte that a C string would end on.
    const std::string binary("\x00\x01\xff payload", 11);
    EXPECT_EQ(sender.send("127.0.0.1", receiver.port, binary), std::nullopt);
    EXPECT_EQ(sender.send("127.0.0.1", receiver.port, "second"), std::nullopt);
    EXPECT_EQ(sender.send("127.0.0.1", receiver.port, std::string(1400, 'x')), std::nullopt);
    EXPECT_EQ(receiver.receive(), binary);
    EXPECT_EQ(receiver.receive(), "second");
    EXPECT_EQ(receiver.receive().size(), 1400u);
    // Three sends, one socket: the sender reuses the socket it opened first.
    EXPECT_EQ(sender.socketsOpened(), 1);
}

TEST(DatagramSender, ReportsAnUnknownHost) {
    UdpDatagramSender sender;
    // The .invalid top-level name is reserved and never resolves.
    auto error = sender.send("no-such-host.invalid", 59649, "x");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("cannot resolve"), std::string::npos);
    // An empty host is refused with "no host" before any lookup.
    EXPECT_EQ(sender.send("", 59649, "x"), std::optional<std::string>("no host"));
    // Neither failure opened a socket.
    EXPECT_EQ(sender.socketsOpened(), 0);
}
