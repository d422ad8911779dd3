/*
 * Supports the desktop services' tests with a headless QApplication made on first need,
 * AES-128-ECB decryption through OpenSSL, a loopback UDP receiver, a logger capture, a rerun of
 * the current gtest case under dbus-run-session, and an event pump. The rerun marks the child's
 * environment so that insidePrivateBus tells the two runs apart. The pump drives both Qt's events
 * and the manual main queue while a test waits.
 */
#include "ServicesTestSupport.h"

#include <iostream>
#include <memory>

#include <QApplication>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "MainQueueAtTheEnd.h"
#include "app/services/AESCryptor.h"
#include "foundation/Logger.h"

namespace orvella::test {

void ensureServicesApplication() {
    emptyMainQueueAtTheEnd();
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps references to argc and argv for its whole life; locals
    // would be gone once this function returns.
    static int argc = 1;
    static char name[] = "orvella_app_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole run
}

std::optional<std::string> aesDecrypt(const std::string& keyHex, const std::string& ciphertext) {
    auto key = AESCryptor::keyFromHex(keyHex);
    if (!key) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key->data(), nullptr) != 1)
        return std::nullopt;
    std::string out(ciphertext.size() + 16, '\0');
    int n = 0, last = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_DecryptUpdate(ctx.get(), dst, &n, reinterpret_cast<const unsigned char*>(ciphertext.data()),
                          static_cast<int>(ciphertext.size())) != 1)
        return std::nullopt;
    // Final checks and strips the PKCS#7 padding, and fails on bad padding or on a length that is
    // not a multiple of 16; 32 bytes whose plain text ends in four 0x04 bytes give n 16, last 12,
    // 28 bytes in all.
    if (EVP_DecryptFinal_ex(ctx.get(), dst + n, &last) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(n + last));
    return out;
}

UdpReceiver::UdpReceiver() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    // Zeroed, so sin_port is 0 and bind lets the kernel pick a free port, which getsockname then
    // reads back in network order.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
}

UdpReceiver::~UdpReceiver() {
    ::close(fd_);
}

std::optional<std::string> UdpReceiver::receive(double seconds) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout and an error both give nothing; seconds become whole milliseconds, so 2 becomes
    // 2000 and anything below 0.001 means no wait at all.
    if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return std::nullopt;
    char buffer[65536];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

LogCapture::LogCapture() {
    Logger::shared().setOutput(&out_);
}

LogCapture::~LogCapture() {
    Logger::shared().setOutput(&std::cerr);
}

int LogCapture::count(const std::string& text) const {
    const std::string all = out_.str();
    int n = 0;
    // The search resumes after the end of each match, so matches never overlap: "aa" counts once
    // in "aaa".
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++n;
    return n;
}

} // namespace orvella::test

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include <gtest/gtest.h>

#include "platform/DispatchQueue.h"

extern char** environ;

namespace orvella::test {

namespace {
constexpr const char* kPrivateBusVariable = "ORVELLA_PRIVATE_BUS";

// Tries each ':'-separated PATH entry in order, or "/usr/bin:/bin" when PATH is unset; the first
// executable match wins.
std::optional<std::filesystem::path> findInPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / tool;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}
} // namespace

bool insidePrivateBus() {
    return std::getenv(kPrivateBusVariable) != nullptr;
}

// Returns 127 when the spawn or the wait fails, 128 when the child did not exit normally, and
// otherwise the child's own exit code.
std::optional<int> rerunOnPrivateBus() {
    auto tool = findInPath("dbus-run-session");
    if (!tool) return std::nullopt;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string toolPath = tool->string();
    std::string separator = "--";
    // The child is this same program, reached through /proc/self/exe and filtered to the current
    // test; the marker is set only around the spawn, so the child inherits it through environ and
    // the parent stays unmarked.
    char* argv[] = {toolPath.data(), separator.data(), self.data(), filter.data(), nullptr};
    ::setenv(kPrivateBusVariable, "1", 1);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, toolPath.c_str(), nullptr, nullptr, argv, environ);
    ::unsetenv(kPrivateBusVariable);
    if (rc != 0) return 127;
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) return 127;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// done is tried before the deadline, so a condition that already holds returns true even for zero
// seconds; each round handles Qt events for up to 20 ms, then the main queue's pending work.
bool pumpEventsUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (auto* q = manualMainQueue()) q->runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace orvella::test
