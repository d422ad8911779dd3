#include "app/services/SoundPlayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "foundation/Bundle.h"
#include "foundation/Logger.h"
#include "platform/Settings.h"

namespace orvella {

SoundPlayer& SoundPlayer::shared() {
    static SoundPlayer instance;
    return instance;
}

SoundPlayer::SoundPlayer() = default;
SoundPlayer::~SoundPlayer() = default;

SoundPlayer::Outcome SoundPlayer::play(const std::string& name) {
    if (!soundFlag) return Outcome::off;
    auto it = effects_.find(name);
    if (it == effects_.end()) {
        if (missing_.count(name)) return Outcome::missing;
        auto path = bundleResource("sounds/" + name, "wav");
        if (!path) {
            missing_.insert(name);
            ORV_LOG_ERROR("Sound file " + name + " not found");
            return Outcome::missing;
        }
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
