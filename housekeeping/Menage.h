// The clean-up ("ménage") without its window: re-types documents by the folder they lie in,
// with one CHANGE statement per (source type, folder pattern) pair that the docbase runs
// itself. The rule table is data, so the window, tolvane-admin and the tests read the same
// statements in the same order.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "foncDocBase.h"

namespace tolvane::housekeeping {

inline constexpr const char* kQuestionMenage = "voulez-vous déclancher la procédure de ménage?";

// One statement of the clean-up: the documents of exactly `typeori` lying in a folder whose
// path matches `dossier` (a DQL like pattern) become `typedest`.
struct Changement {
  std::string typeori;
  std::string typedest;
  std::string dossier;
  bool operator==(const Changement&) const = default;
};

// The DQL of one statement. The pattern and the type are quoted with doubleapostrophe.
std::string changertype(const std::string& typeori, const std::string& typedest, const std::string& folderpath);
std::string changertype(const Changement& changement);

// A cabinet's statements: every project type back to "dm_document", then "docu_hors_projet".
std::vector<Changement> nettoyerlecabinet(const std::string& nomcab);

// Every statement of a clean-up run, in the order they run: the course and general project
// patterns, then each department cabinet.
const std::vector<Changement>& tableDuMenage();

// Called before and after each statement. `retypes` counts the documents re-typed so far, a
// document that passes through "dm_document" on its way counting once.
struct ProgressionMenage {
  enum class Moment { Avant, Apres };
  Moment moment = Moment::Avant;
  std::size_t rang = 0;  // from 1
  std::size_t total = 0;
  Changement changement;
  long long changes = 0;  // Apres: what this statement changed
  bool echoue = false;    // Apres: the repository refused it, with `message`
  std::string message;
  long long retypes = 0;
};
using SuiviMenage = std::function<void(const ProgressionMenage&)>;

struct EchecMenage {
  Changement changement;
  std::string message;
  bool operator==(const EchecMenage&) const = default;
};

struct BilanDossier {
  std::string dossier;
  long long retypes = 0;
  std::vector<EchecMenage> echecs;
};

struct BilanMenage {
  std::vector<BilanDossier> dossiers;  // one per folder pattern reached, in table order
  std::size_t executees = 0;           // statements run, failed ones included
  std::size_t total = 0;
  bool annule = false;
  long long retypes() const;
  std::vector<EchecMenage> echecs() const;
  bool reussi() const { return !annule && echecs().empty(); }
};

// Runs the table's statements one by one on the docbase's session, each committed by the
// docbase on its own. A statement that fails is recorded with the repository's message and the
// run goes on; `annuler` is read between two statements. Must not be called inside an open
// transaction (throws DFCLib::Error).
BilanMenage effectuerlemenage(foncDocBase& docbase, const SuiviMenage& suivi = {},
                              const std::atomic<bool>* annuler = nullptr);

}  // namespace tolvane::housekeeping
