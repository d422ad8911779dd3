#pragma once
// Hands a "mailto:" link to the desktop, which opens the user's mail program with a new message.

#include <functional>
#include <string>

#include <QUrl>

namespace orvella::ui {

// The link for the address: "mailto:" and the address, nothing more.
QUrl mailLink(const std::string& address);

// Opens a new message to the address; false (logged) when the address is empty or the desktop could not
// open the link.
bool openMailLink(const std::string& address);

// The opener of mail links (the desktop's URL handler unless a test replaces it).
void setMailLinkOpener(std::function<bool(const QUrl&)> opener);

} // namespace orvella::ui
