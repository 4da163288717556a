// What crosses the client interface: only DFCLib::Error. Every entry point runs its work through
// guarded(), which turns anything else the engine or the standard library throws into one.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "dfc/Error.h"

namespace docbase {

template <class Work>
decltype(auto) guarded(Work&& work) {
  try {
    return work();
  } catch (const DFCLib::Error&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw DFCLib::Error("the docbase engine ran out of memory");
  } catch (const std::exception& e) {
    throw DFCLib::Error(std::string("internal error of the docbase engine (") + e.what() + ")");
  }
}

}  // namespace docbase
