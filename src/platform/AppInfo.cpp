#include "platform/AppInfo.h"

#include <cstdlib>
#include <sys/utsname.h>

#include "foundation/Bundle.h"
#include "foundation/Fatal.h"
#include "foundation/PropertyList.h"
#include "platform/UserDefaults.h"

namespace orvella::AppInfo {

namespace {

std::optional<std::string> textIn(const Value& dict, const std::string& key) {
    if (const Value* v = dict.find(key)) return v->asString();
    return std::nullopt;
}

Value localizedInfoDictionary() {
    std::string lang = currentLanguage();
    for (const std::string& code : {lang, lang.substr(0, lang.find('-'))}) {
        if (auto p = bundleResource("Info-" + code, "plist"))
            if (auto v = readPropertyListFile(*p)) return *v;
    }
    return Value();
}

std::string localizedText(const std::string& key) {
    if (auto s = textIn(localizedInfoDictionary(), key)) return *s;
    Value info = infoDictionary();
    if (!info.isDict()) fatal("The application has no info dictionary");
    if (auto s = textIn(info, key)) return *s;
    fatal("The info dictionary lacks " + key);
}

std::string languageFromEnvironment() {
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s = v;
        s = s.substr(0, s.find(':'));
        s = s.substr(0, s.find('.'));
        s = s.substr(0, s.find('@'));
        if (s.empty() || s == "C" || s == "POSIX") continue;
        for (char& c : s)
            if (c == '_') c = '-';
        return s;
    }
    return "en";
}

} // namespace

Value infoDictionary() {
    auto p = bundleResource("Info", "plist");
    if (!p) return Value();
    auto v = readPropertyListFile(*p);
    return v ? *v : Value();
}

std::string appFullName() {
    return localizedText("AppFullName");
}
std::string appName() {
    return localizedText("CFBundleDisplayName");
}

std::string currentLanguage() {
    if (auto list = UserDefaults::standard().listValue("AppleLanguages"); list && !list->empty())
        if (auto s = list->front().asString()) return *s;
    return languageFromEnvironment();
}

std::string appVersion() {
    Value info = infoDictionary();
    if (!info.isDict()) fatal("The application has no info dictionary");
    return textIn(info, "CFBundleShortVersionString").value_or("");
}

std::string appBuild() {
    Value info = infoDictionary();
    if (!info.isDict()) fatal("The application has no info dictionary");
    return textIn(info, "CFBundleVersion").value_or("");
}

std::string infoString(const std::string& key) {
    if (auto s = textIn(localizedInfoDictionary(), key)) return *s;
    return textIn(infoDictionary(), key).value_or("Unknown");
}

std::string deviceModel() {
    struct utsname u {};
    if (uname(&u) != 0 || u.machine[0] == 0) return "Unknown";
    return u.machine;
}

} // namespace orvella::AppInfo
