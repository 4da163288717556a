/*
 * Stores the caller's code beside the message that what() returns.
 */
#include "dfc/Error.h"

namespace DFCLib {

Error::Error(const std::string& message, int number) : std::runtime_error(message), number_(number) {}

}  // namespace DFCLib
