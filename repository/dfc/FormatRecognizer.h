// The repository format suggested for a local file. Owned by its creator.
#pragma once

#include <string>

namespace DFCLib {

class FormatRecognizer {
 public:
  virtual ~FormatRecognizer() = default;
  // The format name, or the empty text when the file's extension is unknown.
  virtual std::string getDefaultSuggestedFileFormat() const = 0;
};

}  // namespace DFCLib
