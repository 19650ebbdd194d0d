/*
 * Keeps a DTD's declarations in four name-keyed maps that own their objects: attribute-list
 * collections by element type, elements, entities and notations. Construction and Reset install
 * the predefined entities, which is the only time orPredefined is accepted, and removal refuses
 * them afterwards. For a duplicate name, the element, entity and notation Add methods keep the
 * first declaration, hand back the one the map holds and return false. Changes call Changed.
 * EntitiesClosingCycles finds reference cycles among entities through their ReferencedEntities
 * lists.
 */
#include "xml/dtd/dtd_model.h"

#include <algorithm>
#include <unordered_map>

#include "dom/dom_exceptions.h"

namespace velmora {

TDtdModel::TDtdModel() {
  // Reset frees nothing on a new model; it installs the predefined entities, so a new model starts
  // with them.
  Reset();
}

TDtdModel::~TDtdModel() {
  Clear();
}

void TDtdModel::FreeAll(TDtdNamedObjectMap& map) {
  // Deletes from last to first, then empties the map, whose entries would otherwise point at freed
  // objects.
  for (int i = map.Count() - 1; i >= 0; --i) {
    delete map.Item(i);
  }
  map.Clear();
}

void TDtdModel::Clear() {
  FreeAll(FAttListDecls);
  FreeAll(FElementDecls);
  FreeAll(FEntityDecls);
  FreeAll(FNotationDecls);
  // Changed is called even when the maps were already empty.
  Changed();
}

void TDtdModel::Reset() {
  Clear();
  // Opens the only window in which AddEntityDecl accepts orPredefined; it closes after the loop,
  // so any later attempt throws.
  FDeclaringPredefined = true;
  struct TPredefined {
    const char16_t* Name;
    const char16_t* Value;
  };
  static constexpr TPredefined kPredefined[] = {
      {u"lt", u"&#60;"}, {u"gt", u">"}, {u"amp", u"&#38;"}, {u"apos", u"'"}, {u"quot", u"\""}};
  for (const TPredefined& entity : kPredefined) {
    TDtdEntityDecl* decl = nullptr;
    // The names are new after Clear, so each call adds its entity; the out pointer is not kept.
    AddEntityDecl(entity.Name, entity.Value, decl, orPredefined, u"", u"", u"", u"");
  }
  FDeclaringPredefined = false;
  FHasIntSubsetPERefs = false;
  FValidityErrorsSeen = false;
  FPrepStatus = psUnprepared;
}

TDtdAttDeclCollection* TDtdModel::FindAttListDecl(std::u16string_view elementType) const {
  return static_cast<TDtdAttDeclCollection*>(FAttListDecls.Find(elementType));
}

TDtdAttributeDecl* TDtdModel::FindAttributeDecl(std::u16string_view elementType,
                                                std::u16string_view attrName) const {
  const TDtdAttDeclCollection* collection = FindAttListDecl(elementType);
  return collection ? collection->FindAttributeDecl(attrName) : nullptr;
}

TDtdElementDecl* TDtdModel::FindElementDecl(std::u16string_view name) const {
  return static_cast<TDtdElementDecl*>(FElementDecls.Find(name));
}

TDtdEntityDecl* TDtdModel::FindEntityDecl(std::u16string_view name) const {
  return static_cast<TDtdEntityDecl*>(FEntityDecls.Find(name));
}

TDtdNotationDecl* TDtdModel::FindNotationDecl(std::u16string_view name) const {
  return static_cast<TDtdNotationDecl*>(FNotationDecls.Find(name));
}

bool TDtdModel::RemoveAttributeDecl(std::u16string_view elementType,
                                    std::u16string_view attrName) {
  TDtdAttDeclCollection* collection = FindAttListDecl(elementType);
  // Returns false when the element type has no list or the list has no such attribute.
  if (!collection || !collection->RemoveAttributeDecl(attrName)) {
    return false;
  }
  // A list left empty is removed together with its collection, so FindAttListDecl finds only lists
  // that still have attributes.
  if (collection->Count() == 0) {
    delete FAttListDecls.RemoveNamed(elementType);
  }
  Changed();
  return true;
}

bool TDtdModel::RemoveAndFree(TDtdNamedObjectMap& map, std::u16string_view name) {
  // Looked up first, so an absent name returns false without calling Changed.
  if (!map.Find(name)) {
    return false;
  }
  delete map.RemoveNamed(name);
  Changed();
  return true;
}

bool TDtdModel::RemoveElementDecl(std::u16string_view name) {
  return RemoveAndFree(FElementDecls, name);
}

bool TDtdModel::RemoveEntityDecl(std::u16string_view name) {
  const TDtdEntityDecl* decl = FindEntityDecl(name);
  // Predefined entities cannot be removed; the result is false, as for an absent name.
  if (decl && decl->Origin() == orPredefined) {
    return false;
  }
  return RemoveAndFree(FEntityDecls, name);
}

bool TDtdModel::RemoveNotationDecl(std::u16string_view name) {
  return RemoveAndFree(FNotationDecls, name);
}

bool TDtdModel::AddAttributeDecl(std::u16string_view elementType, std::u16string_view attrName,
                                 TDtdAttributeDecl*& decl, TDtdOrigin origin,
                                 TDtdDefaultKind defaultKind, TDtdAttrType attrType,
                                 const std::vector<WideString>& enumeration,
                                 std::u16string_view defaultValue) {
  TDtdAttDeclCollection* collection = FindAttListDecl(elementType);
  // The collection stays in the unique_ptr until the map has taken it, so it is freed if Add
  // throws.
  if (!collection) {
    auto created = std::make_unique<TDtdAttDeclCollection>(this, WideString(elementType));
    FAttListDecls.Add(created.get());
    collection = created.release();
  }
  // The collection stays even when the attribute was already declared, and Changed is called
  // whether or not anything was added.
  const bool added = collection->AddAttributeDecl(attrName, defaultValue, decl, origin,
                                                  defaultKind, attrType, enumeration);
  Changed();
  return added;
}

bool TDtdModel::AddElementDecl(std::u16string_view name, TDtdContentType contentType,
                               TDtdElementDecl*& decl, TDtdOrigin origin) {
  // A duplicate name returns false with decl set to the existing declaration, so the first
  // declaration wins.
  decl = FindElementDecl(name);
  if (decl) {
    return false;
  }
  auto created = std::make_unique<TDtdElementDecl>(this, WideString(name), contentType, origin);
  FElementDecls.Add(created.get());
  decl = created.release();
  Changed();
  return true;
}

bool TDtdModel::AddEntityDecl(std::u16string_view name, std::u16string_view value,
                              TDtdEntityDecl*& decl, TDtdOrigin origin,
                              std::u16string_view baseUri, std::u16string_view notationName,
                              std::u16string_view systemId, std::u16string_view publicId) {
  // Callers outside Reset cannot create predefined entities.
  if (origin == orPredefined && !FDeclaringPredefined) {
    throw ENot_Supported_Err("Setting of predefined entity declarations not supported.");
  }
  decl = FindEntityDecl(name);
  if (decl) {
    return false;
  }
  auto created = std::make_unique<TDtdEntityDecl>(this, WideString(name), value, origin,
                                                  WideString(baseUri), WideString(notationName),
                                                  WideString(systemId), WideString(publicId));
  FEntityDecls.Add(created.get());
  decl = created.release();
  Changed();
  return true;
}

bool TDtdModel::AddNotationDecl(std::u16string_view name, std::u16string_view publicId,
                                TDtdNotationDecl*& decl, TDtdOrigin origin,
                                std::u16string_view systemId) {
  decl = FindNotationDecl(name);
  if (decl) {
    return false;
  }
  auto created = std::make_unique<TDtdNotationDecl>(this, WideString(name), WideString(publicId),
                                                    WideString(systemId), origin);
  FNotationDecls.Add(created.get());
  decl = created.release();
  Changed();
  return true;
}

// Tarjan's search for strongly connected components, with an explicit stack: references
// chain as deep as the declarations go.
std::vector<TDtdEntityDecl*> TDtdModel::EntitiesClosingCycles(uint64_t afterKey) const {
  // Index is the order of first visit, Low is the smallest Index reachable within the current
  // search, and OnStack says whether the entity is in component.
  struct TVisit {
    size_t Index;
    size_t Low;
    bool OnStack;
  };
  // Next is the position in the entity's reference list where the search resumes.
  struct TFrame {
    TDtdEntityDecl* Entity;
    size_t Next = 0;
  };
  std::unordered_map<const TDtdEntityDecl*, TVisit> visits;
  visits.reserve(static_cast<size_t>(FEntityDecls.Count()));
  std::vector<TDtdEntityDecl*> component;
  std::vector<TFrame> frames;
  std::vector<TDtdEntityDecl*> closing;
  // Numbers entities in visiting order, since visits grows by one for each entity opened.
  const auto open = [&](TDtdEntityDecl* entity) {
    const size_t index = visits.size();
    visits[entity] = {index, index, true};
    component.push_back(entity);
    frames.push_back({entity});
  };
  // The component rooted at entity is complete: a cycle when it has two members or one
  // that refers to itself.
  const auto close = [&](TDtdEntityDecl* entity) {
    TDtdEntityDecl* last = nullptr;
    size_t members = 0;
    TDtdEntityDecl* member = nullptr;
    do {
      member = component.back();
      component.pop_back();
      visits[member].OnStack = false;
      ++members;
      // last becomes the member with the largest key: the declaration that completes the cycle.
      last = !last || member->Key() > last->Key() ? member : last;
    } while (member != entity);
    const std::vector<WideString>& references = entity->ReferencedEntities();
    // A single member is a cycle only when its own name is among its references.
    const bool cycle = members > 1 || std::find(references.begin(), references.end(),
                                                entity->GetName()) != references.end();
    // Example: a refers to b and b to a, with keys 3 and 5; the component is {a, b}, last is b,
    // and b is reported when afterKey is below 5.
    if (cycle && last->Key() > afterKey) {
      closing.push_back(last);
    }
  };
  for (int i = 0; i < FEntityDecls.Count(); ++i) {
    auto* root = static_cast<TDtdEntityDecl*>(FEntityDecls.Item(i));
    // Each entity is searched once; roots already reached from an earlier root are skipped.
    if (visits.count(root) != 0) {
      continue;
    }
    open(root);
    while (!frames.empty()) {
      TFrame& frame = frames.back();
      const std::vector<WideString>& references = frame.Entity->ReferencedEntities();
      if (frame.Next < references.size()) {
        TDtdEntityDecl* next = FindEntityDecl(references[frame.Next++]);
        if (!next) {
          continue; // an undeclared name closes no cycle
        }
        const auto seen = visits.find(next);
        // An unvisited reference is descended into; one that is visited and still on the stack
        // lowers Low; one in a finished component is ignored.
        if (seen == visits.end()) {
          open(next);
        } else if (seen->second.OnStack) {
          TVisit& visit = visits[frame.Entity];
          visit.Low = std::min(visit.Low, seen->second.Index);
        }
        continue;
      }
      TDtdEntityDecl* entity = frame.Entity;
      frames.pop_back();
      const TVisit& visit = visits[entity];
      // When a child finishes, its Low passes to its parent, as a recursive search would do after
      // the call returns.
      if (!frames.empty()) {
        TVisit& parent = visits[frames.back().Entity];
        parent.Low = std::min(parent.Low, visit.Low);
      }
      // An entity whose Low is still its own Index is the root of a component.
      if (visit.Low == visit.Index) {
        close(entity);
      }
    }
  }
  // Sorted by key, so the result lists the closing entities in declaration order.
  std::sort(closing.begin(), closing.end(),
            [](const TDtdEntityDecl* a, const TDtdEntityDecl* b) { return a->Key() < b->Key(); });
  return closing;
}

} // namespace velmora
