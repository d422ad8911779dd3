#pragma once
// A window started on a documents folder that another Orvella holds brings that one's window forward
// instead: the running window listens on a local socket beside the lock ("orvella.socket", the user's
// alone), and a second window start asks through it before it ends.

#include <filesystem>
#include <functional>

class QWidget;

namespace orvella {

// The socket's name in the documents folder.
inline constexpr const char* kRunningWindowSocketName = "orvella.socket";

// The running window's side, for the rest of the run (main thread, with the application made): each
// request shows `window()` un-minimised, raised and active. A stale socket left by a run that ended
// without closing is replaced; anything else at the name is left alone, and then nobody is listened to.
void listenForRaiseRequests(const std::filesystem::path& folder, std::function<QWidget*()> window);
// Stops listening and removes the socket (tests; the end of the run does it too).
void stopListeningForRaiseRequests();

// The second start's side: true when a running window answered that it came forward (within a second).
bool askRunningWindowToRaise(const std::filesystem::path& folder);

} // namespace orvella
