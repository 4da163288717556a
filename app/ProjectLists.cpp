#include "ProjectLists.h"

#include "foncDocBase.h"
#include "text/Text.h"

namespace tolvane::app {

std::string allStates(ProjectKind kind) { return kind == ProjectKind::General ? "Tous les projets" : "Tous les cours"; }

const std::vector<ListColumn>& listColumns(ProjectKind kind) {
  static const std::vector<ListColumn> course = {{"Numéro de cours", 2000},
                                                 {"Titre du cours", 4500},
                                                 {"Programme", 4500},
                                                 {"Chargé (s) de projet", 5000},
                                                 {"État du projet", 1500}};
  static const std::vector<ListColumn> general = {{"Nom du projet", 4500},        {"Sujet", 4500},
                                                  {"Type de projet", 3500},       {"Chargé (s) de projet", 5000},
                                                  {"Services responsable", 4500}, {"État du projet", 1500}};
  return kind == ProjectKind::General ? general : course;
}

std::optional<std::vector<std::string>> loadStates(foncDocBase& docbase, ProjectKind kind) {
  auto rows = docbase.execReadQuery(kind == ProjectKind::General ? "select distinct etat_a from dossier_projet_general"
                                                                 : "select distinct etat_a from dossier_projet_cours");
  if (!rows) return std::nullopt;
  std::vector<std::string> states;
  while (rows->next()) {
    const std::string state = rows->getTypedObject().getString("etat_a");
    if (!text::trim(state).empty()) states.push_back(state);
  }
  rows->close();
  return states;
}

std::string listQuery(ProjectKind kind, const std::string& state) {
  const std::string select =
      kind == ProjectKind::General
          ? "select r_object_id, object_name, subject, projet_type, etat_a, pers_responsable, serv_responsable "
            "from dossier_projet_general"
          : "select r_object_id, object_name, titre_cours, programme, etat_a, charge_projet from dossier_projet_cours";
  if (state == allStates(kind)) return select + " order by r_object_id";
  return select + " where etat_a = '" + foncDocBase::doubleapostrophe(state) + "' order by r_object_id";
}

std::optional<std::vector<std::vector<std::string>>> loadProjects(foncDocBase& docbase, ProjectKind kind,
                                                                   const std::string& state) {
  auto rows = docbase.execReadQuery(listQuery(kind, state));
  if (!rows) return std::nullopt;
  std::vector<std::vector<std::string>> projects;
  while (rows->next()) {
    const auto& row = rows->getTypedObject();
    const std::string name = row.getString("object_name");
    if (text::trim(name).empty()) continue;
    if (kind == ProjectKind::General) {
      projects.push_back({docbase.retournerlepathcomplet(row.getString("r_object_id")), row.getString("subject"),
                          row.getString("projet_type"), row.getAllRepeatingStrings("pers_responsable", ", "),
                          row.getAllRepeatingStrings("serv_responsable", ", "), row.getString("etat_a")});
    } else {
      projects.push_back({name, row.getString("titre_cours"), row.getString("programme"),
                          row.getAllRepeatingStrings("charge_projet", ", "), row.getString("etat_a")});
    }
  }
  rows->close();
  return projects;
}

}  // namespace tolvane::app
