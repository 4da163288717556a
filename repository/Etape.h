// Runs one step of a multi-step repository operation and, when it fails, rethrows the
// repository's error prefixed with what the step was doing and on which object, so the one
// message the user sees names the step.
#pragma once

#include <string>
#include <utility>

#include "dfc/Error.h"

namespace tolvane {

template <class Step>
decltype(auto) etape(const std::string& description, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (const DFCLib::Error& e) {
    throw DFCLib::Error(description + " : " + e.what(), e.number());
  }
}

}  // namespace tolvane
