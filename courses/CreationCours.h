// Creating a course project, apart from the window: the course number built from what the user
// typed, its checks, and the creation from the template in one repository transaction.
#pragma once

#include <optional>
#include <string>

#include "foncDocBase.h"

namespace tolvane::courses {

// The three boxes of the creation dialog. The number part is the masked text (hyphens in).
struct SaisieCours {
  std::string numero;
  std::string option;
  std::string version;
};

// The course number: the number part in upper case, "-", the option, "-", the version (both as
// typed, blanks at the ends dropped). None when a part is empty or incomplete, or holds "/",
// which would make the project a folder path of several levels.
std::optional<std::string> numeroDeCours(const SaisieCours& saisie);

inline constexpr const char* kCoursExistant = "numéro de cours existant - opération annulée";

// Creates "/Projet Cours/<numero>" with its code_cours, its ACL and the seven template
// sub-folders with theirs, all or nothing: a failure leaves the docbase as it was and throws
// DFCLib::Error naming the step and the object. Returns the new project folder's id, or none
// when the project exists already. That is checked once the docbase is held for writing, so
// that of two desks creating the same project at once, the second is told it exists.
std::optional<std::string> creerProjetCours(foncDocBase& docbase, const std::string& numero);

}  // namespace tolvane::courses
