// The one exception type of the repository client: every failing repository call throws it,
// with a message that names what failed and on which object. Owned by whoever catches it.
#pragma once

#include <stdexcept>
#include <string>

namespace DFCLib {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, int number = 0);
  // A caller-chosen code; the repository itself uses 0, or kLoginRefused below.
  int number() const noexcept { return number_; }

 private:
  int number_;
};

// The user name or password was not accepted (as opposed to a docbase that could not be reached
// or read): the one failure a login dialog answers by asking for them again.
inline constexpr int kLoginRefused = 1;

}  // namespace DFCLib
