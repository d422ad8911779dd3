#pragma once
// Short interface sounds ("pageFlip", "select", "deselect") from the WAV files in the resources'
// "sounds" folder, played through Qt Multimedia. Silent when the sound setting is off or the computer
// has no audio output. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QSoundEffect;

namespace orvella {

class SoundPlayer {
public:
    enum class Outcome { off, missing, silent, played };

    static SoundPlayer& shared();
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Plays the sound of that name. A missing file is logged the first time only.
    Outcome play(const std::string& name);
    // The same whatever the sound setting says (the system's own clicks, such as the almanac's day step).
    Outcome playAlways(const std::string& name);

    // What the player was last asked for and what came of it, and how many requests it has had (the
    // log of a silent machine, where nothing is heard).
    struct Request {
        std::string name;
        Outcome outcome = Outcome::off;
    };
    const std::optional<Request>& lastRequest() const { return last_; }
    std::size_t requestCount() const { return requests_; }

    // Sounds loaded so far (each one once, kept for the run).
    std::size_t loadedCount() const { return effects_.size(); }
    // Destroys the loaded effects (they load again when played); runs when the application object goes.
    void releaseEffects();

private:
    std::map<std::string, std::unique_ptr<QSoundEffect>> effects_;
    std::set<std::string> missing_;
    std::optional<Request> last_;
    std::size_t requests_ = 0;

    Outcome load(const std::string& name);
    Outcome record(const std::string& name, Outcome outcome);
};

// Plays the named sound with the shared player.
void playSound(const std::string& name);

} // namespace orvella
