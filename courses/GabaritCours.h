// The standard parts of a course project: each sub-folder's name, the template folder it is
// copied from and the ACL it is given. Shared by creation, repair and the saves.
#pragma once

#include <array>
#include <string>

#include "foncDocBase.h"

namespace tolvane::courses {

inline constexpr const char* kCabinetCours = "/Projet Cours";
inline constexpr const char* kGabarit = "/Projet Cours/Gabarit No. de projet de cours";
inline constexpr const char* kAclProjet = "ACL_PROJET_COURS";
inline constexpr const char* kCollaborateursEdition = "Collaborateurs Édition";

struct SousDossierCours {
  const char* nom;
  const char* acl;
  std::string foncDocBase::SousDossiers::*id;

  std::string gabarit() const { return std::string(kGabarit) + "/" + nom; }
};

// In the order of the repair: printed, technology, documentation, follow-up, exams, corrected
// answers, management.
inline const std::array<SousDossierCours, 7> kSousDossiersCours{{
    {"Composantes imprimées finales", "ACL_COMPOSANTES_IMPRIMEES", &foncDocBase::SousDossiers::dimp},
    {"Composantes technologiques finales", "ACL_COMPOSANTES_INTERNET", &foncDocBase::SousDossiers::dint},
    {"Documentation du projet de cours", "ACL_DOCUMENTATION_PROJET_COURS", &foncDocBase::SousDossiers::ddoc},
    {"Suivi après diffusion", "ACL_SUIVI_POST_IMPLANTATION", &foncDocBase::SousDossiers::dpost},
    {"Composantes examens", "ACL_COMPOSANTES_EXAMENS", &foncDocBase::SousDossiers::dexam},
    {"Composantes corrigés", "ACL_COMPOSANTES_CORRIGES", &foncDocBase::SousDossiers::dccor},
    {"Gestion du projet de cours", "ACL_GESTION_PROJET_COURS", &foncDocBase::SousDossiers::dges},
}};

// The creation copies in another order: printed, technology, documentation, management,
// follow-up, exams, corrected answers.
inline const std::array<int, 7> kOrdreCreation{0, 1, 2, 6, 3, 4, 5};

}  // namespace tolvane::courses
