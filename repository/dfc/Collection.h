// The rows a query returned, read forward once. Owned by the caller of Query::execute.
#pragma once

#include "dfc/TypedObject.h"

namespace DFCLib {

class Collection {
 public:
  virtual ~Collection() = default;
  // Moves to the next row; false once the rows are exhausted.
  virtual bool next() = 0;
  // The current row; valid until the next call to next() or close().
  virtual const TypedObject& getTypedObject() const = 0;
  virtual void close() = 0;
};

}  // namespace DFCLib
