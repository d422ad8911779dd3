/*
 * Tests SoundPlayer and the bundled sounds: each WAV header is read at fixed offsets of a 44-byte
 * PCM layout, and play outcomes, load counts and log lines are checked with the global soundFlag
 * set. The fixture saves that flag when made, restores it after each test, and makes the shared
 * QApplication first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <QAudioDevice>
#include <QMediaDevices>

#include "ServicesTestSupport.h"
#include "TestSupport.h"
#include "app/services/SoundPlayer.h"
#include "foundation/Bundle.h"
#include "platform/Settings.h"

using namespace orvella;

namespace {
struct Sounds : ::testing::Test {
    bool saved = soundFlag;
    void SetUp() override { test::ensureServicesApplication(); }
    void TearDown() override { soundFlag = saved; }
};

// Copies four bytes at `at` in host byte order, which reads the file's little-endian field as is
// on a little-endian machine.
std::uint32_t le32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}
std::uint16_t le16(const std::string& s, std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, s.data() + at, 2);
    return v;
}
} // namespace

TEST_F(Sounds, TheBuiltInSoundsArePcmWaveFiles) {
    for (const char* name : {"pageFlip", "select", "deselect"}) {
        SCOPED_TRACE(name);
        auto path = bundleResource(std::string("sounds/") + name, "wav");
        ASSERT_TRUE(path);
        const std::string wav = test::readTextFile(*path);
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        // The RIFF size leaves out the 8 bytes of the tag and of the size field itself.
        EXPECT_EQ(le32(wav, 4), wav.size() - 8);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le16(wav, 20), 1);     // PCM
        EXPECT_EQ(le16(wav, 22), 1);     // mono
        EXPECT_EQ(le32(wav, 24), 44100); // samples a second
        EXPECT_EQ(le16(wav, 34), 16);    // bits a sample
        EXPECT_EQ(wav.substr(36, 4), "data");
        // Mono 16-bit audio takes two bytes a sample, so 8820 data bytes last 0.1 s.
        const double seconds = le32(wav, 40) / 2.0 / 44100;
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 0.3);
    }
}

TEST_F(Sounds, OffMeansNothingPlayedLoadedOrLogged) {
    SoundPlayer player;
    soundFlag = false;
    test::LogCapture log;
    EXPECT_EQ(player.play("pageFlip"), SoundPlayer::Outcome::off);
    // Off wins even for an unknown name, with no load and no log line.
    EXPECT_EQ(player.play("noSuchSound"), SoundPlayer::Outcome::off);
    EXPECT_EQ(player.loadedCount(), 0u);
    EXPECT_EQ(log.text(), "");
}

TEST_F(Sounds, AMissingFileIsLoggedOnceAndAKnownOneLoadsOnce) {
    SoundPlayer player;
    soundFlag = true;
    test::LogCapture log;
    EXPECT_EQ(player.play("noSuchSound"), SoundPlayer::Outcome::missing);
    // The second miss logs nothing more.
    EXPECT_EQ(player.play("noSuchSound"), SoundPlayer::Outcome::missing);
    EXPECT_EQ(log.count("Sound file noSuchSound not found"), 1);
    for (int i = 0; i < 3; ++i) {
        auto outcome = player.play("select");
        EXPECT_TRUE(outcome == SoundPlayer::Outcome::played || outcome == SoundPlayer::Outcome::silent);
    }
    // Loaded once where there is an audio device; never without one.
    EXPECT_EQ(player.loadedCount(), QMediaDevices::audioOutputs().isEmpty() ? 0u : 1u);
}
