// The embedded docbase engine's public face: where docbases live, how one is created, and the
// registration that makes DFCLib::newClientX() serve this engine.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace DFCLib {
class Session;
}

namespace docbase {

// $TOLVANE_DOCBASES, else $XDG_DATA_HOME/tolvane/docbases, else ~/.local/share/tolvane/docbases.
std::filesystem::path docbaseDirectory();
// The file that holds a docbase: "<directory>/<name>.docbase". Throws on a name that is not
// letters, digits, '_' or '-'.
std::filesystem::path docbaseFile(std::string_view name);
std::vector<std::string> listDocbases();

// Creates a docbase in the directory with its installation owner (a superuser).
// Throws DFCLib::Error when it exists already.
void createDocbase(std::string_view name, std::string_view owner, std::string_view password);

// Makes the engine the repository client of this process. Idempotent.
void registerEngine();

// Account administration on an open session; the session's user must be a superuser.
void createUser(DFCLib::Session& session, std::string_view userName, std::string_view password);
void setUserPassword(DFCLib::Session& session, std::string_view userName, std::string_view password);

// How long one DQL statement of the session may run before it is stopped with an error
// (60 s unless set). Throws DFCLib::Error for a limit that is not above zero.
void setStatementTimeLimit(DFCLib::Session& session, std::chrono::milliseconds limit);

// Settings for the engine's own connections (tests shorten the wait for a busy docbase).
void setBusyTimeout(int milliseconds);

}  // namespace docbase
