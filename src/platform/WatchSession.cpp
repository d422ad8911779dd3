#include "platform/WatchSession.h"

#include <nlohmann/json.hpp>

#include "foundation/FileUtil.h"
#include "foundation/SharedSlot.h"
#include "foundation/Time.h"
#include "platform/UserDefaults.h"

namespace orvella {

namespace {
SharedSlot<WatchSession> gShared;
} // namespace

WatchSession& WatchSession::shared() {
    return *gShared.getOrMake([] { return std::make_shared<FileWatchSession>(); });
}

void WatchSession::setShared(std::shared_ptr<WatchSession> session) {
    gShared.set(std::move(session));
}

FileWatchSession::FileWatchSession(std::optional<std::filesystem::path> path) : path_(std::move(path)) {}

std::optional<std::filesystem::path> FileWatchSession::contextFile() const {
    if (path_) return path_->empty() ? std::nullopt : path_;
    auto configured = UserDefaults::standard().stringValue(kContextFileKey);
    if (!configured || configured->empty()) return std::nullopt;
    return std::filesystem::path(*configured);
}

bool FileWatchSession::isPaired() const {
    return contextFile().has_value();
}

bool FileWatchSession::isReachable() const {
    auto file = contextFile();
    if (!file) return false;
    std::error_code ec;
    auto folder = file->parent_path();
    return folder.empty() || std::filesystem::is_directory(folder, ec);
}

void FileWatchSession::activate() {
    state_ = ActivationState::activated;
    if (activationHandler_) activationHandler_(state_);
}

std::string FileWatchSession::encode(const std::map<std::string, Date>& context) {
    auto formatter = isoFormatter();
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, date] : context)
        object[key] = formatter->string(date);
    return object.dump() + "\n";
}

std::optional<std::string>
FileWatchSession::updateApplicationContext(const std::map<std::string, Date>& context) {
    auto file = contextFile();
    if (!file) return std::string("not paired");
    // The sun's times give away roughly where the user is: the file is theirs alone.
    if (!writeFileAtomically(*file, encode(context), FileAccess::privateToUser))
        return "cannot write " + file->string();
    return std::nullopt;
}

} // namespace orvella
