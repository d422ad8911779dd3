#include "app/services/SoundPlayer.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "foundation/Bundle.h"
#include "foundation/Logger.h"
#include "platform/Settings.h"

namespace orvella {

namespace {

// Sound effects must go while the application object still exists: Qt's multimedia back end is gone by
// the time static objects are destroyed at exit.
void releaseSharedEffects() {
    SoundPlayer::shared().releaseEffects();
}

} // namespace

SoundPlayer& SoundPlayer::shared() {
    static SoundPlayer instance;
    static const bool registered = [] {
        qAddPostRoutine(releaseSharedEffects);
        return true;
    }();
    (void)registered;
    return instance;
}

void SoundPlayer::releaseEffects() {
    effects_.clear();
}

SoundPlayer::SoundPlayer() = default;
SoundPlayer::~SoundPlayer() = default;

SoundPlayer::Outcome SoundPlayer::play(const std::string& name) {
    if (!soundFlag) return record(name, Outcome::off);
    return record(name, load(name));
}

SoundPlayer::Outcome SoundPlayer::playAlways(const std::string& name) {
    return record(name, load(name));
}

SoundPlayer::Outcome SoundPlayer::record(const std::string& name, Outcome outcome) {
    last_ = Request{name, outcome};
    ++requests_;
    return outcome;
}

SoundPlayer::Outcome SoundPlayer::load(const std::string& name) {
    auto it = effects_.find(name);
    if (it == effects_.end()) {
        if (missing_.count(name)) return Outcome::missing;
        auto path = bundleResource("sounds/" + name, "wav");
        if (!path) {
            missing_.insert(name);
            ORV_LOG_ERROR("Sound file " + name + " not found");
            return Outcome::missing;
        }
        // Without an audio device nothing is loaded: a sound effect still loading when the program
        // ends keeps Qt's sample loader waiting at exit.
        if (QMediaDevices::audioOutputs().isEmpty()) return Outcome::silent;
        auto effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(QString::fromStdString(path->string())));
        it = effects_.emplace(name, std::move(effect)).first;
    }
    if (QMediaDevices::audioOutputs().isEmpty()) return Outcome::silent;
    it->second->play();
    return Outcome::played;
}

void playSound(const std::string& name) {
    SoundPlayer::shared().play(name);
}

} // namespace orvella
