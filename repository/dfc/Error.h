// The one exception type of the repository client: every failing repository call throws it,
// with a message that names what failed and on which object. Owned by whoever catches it.
#pragma once

#include <stdexcept>
#include <string>

namespace DFCLib {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, int number = 0);
  // A caller-chosen code; the repository itself always uses 0.
  int number() const noexcept { return number_; }

 private:
  int number_;
};

}  // namespace DFCLib
