/*
 * Builds a type's full attribute list once, at construction, by copying the supertype's list and
 * appending its own, and maps each name to its position. chain and isA walk the super pointers
 * upward.
 */
#include "schema/TypeInfo.h"

namespace docbase {

TypeInfo::TypeInfo(std::string name, std::shared_ptr<const TypeInfo> super, std::vector<AttrDef> own,
                   std::string tag)
    : name_(std::move(name)), super_(std::move(super)), own_(std::move(own)), tag_(std::move(tag)) {
  if (super_) all_ = super_->allAttrs();
  all_.insert(all_.end(), own_.begin(), own_.end());
  for (std::size_t i = 0; i < all_.size(); ++i) index_.emplace(all_[i].name, i);
}

std::optional<std::size_t> TypeInfo::indexOf(std::string_view attr) const {
  const auto it = index_.find(std::string(attr));
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

std::vector<const TypeInfo*> TypeInfo::chain() const {
  std::vector<const TypeInfo*> types;
  // Inserting at the front gives root-first order: for C below B below A, the walk meets C, B, A
  // and returns A, B, C.
  for (const TypeInfo* t = this; t; t = t->super()) types.insert(types.begin(), t);
  return types;
}

bool TypeInfo::isA(std::string_view typeName) const {
  for (const TypeInfo* t = this; t; t = t->super()) {
    if (t->name() == typeName) return true;
  }
  return false;
}

}  // namespace docbase
