// Re-applying the security of every course project, without a window: for each project the
// security window's fill (with its repair) and its automatic save, each project in its own
// transaction, with progress, cancellation between projects and a summary of what happened.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foncDocBase.h"

namespace tolvane::courses {

inline constexpr const char* kQuestionReapplication =
    "cette opération est très longue car elle affecte tous les projets de cours, désirez-vous poursuivre ?";
inline constexpr const char* kRequeteProjetsCours = "select object_name from dossier_projet_cours order by object_name";

using Duree = std::chrono::steady_clock::duration;

// Called before and after each project.
struct ProgressionReapplication {
  enum class Moment { Avant, Apres };
  Moment moment = Moment::Avant;
  std::size_t rang = 0;  // from 1
  std::size_t total = 0;
  std::string projet;
  Duree ecoule{};  // since the run began
  // Apres only: the project failed (and was left as it was) with `message`, or it was saved,
  // after re-creating the sub-folders named in `repares`.
  bool echoue = false;
  std::string message;
  std::vector<std::string> repares;
};
using SuiviReapplication = std::function<void(const ProgressionReapplication&)>;

// What is left to run, judged from the pace so far; none before the first project is done.
std::optional<Duree> tempsRestant(const ProgressionReapplication& progression);

struct EchecReapplication {
  std::string projet;
  std::string message;
  bool operator==(const EchecReapplication&) const = default;
};

struct ReparationProjet {
  std::string projet;
  std::vector<std::string> sousDossiers;
  bool operator==(const ReparationProjet&) const = default;
};

struct BilanReapplication {
  std::size_t total = 0;                      // projects listed, blank names left out
  std::size_t reappliques = 0;                // projects saved, repaired ones included
  std::vector<ReparationProjet> reparations;  // saved projects whose missing sub-folders were re-created
  std::vector<EchecReapplication> echecs;     // each left exactly as it was
  std::optional<std::string> echecListe;      // the projects could not be listed: nothing was done
  bool annule = false;                        // stopped before the last project
  Duree duree{};
  std::size_t traites() const { return reappliques + echecs.size(); }
  bool reussi() const { return !echecListe && !annule && echecs.empty(); }
};

// Lists the projects with kRequeteProjetsCours (names trimmed, blank ones skipped), then for
// each one, in its own transaction: populeracces (repairing it) and sauvegarder with the lists
// read. A project either gets its whole security or keeps what it had, repair included; a
// project whose lists could not be read completely is not saved, since saving partial lists
// would take people's access away. While it runs the docbase's messages are collected into the
// failures instead of being shown. `annuler` is read between two projects. Must not be called
// inside an open transaction, which every project would join (throws DFCLib::Error).
// One project's re-apply, as the full run does it, in its own transaction. Returns the
// sub-folders re-created; throws DFCLib::Error with what went wrong, the project left as it was.
std::vector<std::string> reappliquerUnProjet(foncDocBase& docbase, const std::string& projet);

BilanReapplication reappliquerToutesLesSecurites(foncDocBase& docbase, const SuiviReapplication& suivi = {},
                                                 const std::atomic<bool>* annuler = nullptr);

}  // namespace tolvane::courses
