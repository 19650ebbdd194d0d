/*
 * Keeps each name text once in the document's arena, indexed by hash in FNames, and each
 * four-pointer set of names once in FQualifiedNames. Every stored text sits right after an 8-byte
 * word holding its hash, which lets HashOfName read the hash back without rehashing, and Empty()
 * copies that layout. Both Intern overloads look first in a small cache of recent hits, then in
 * the hash slots, and only then allocate. Clear destroys the texts in place and needs the arena's
 * memory to still be there.
 */
#include "dom/name_table.h"

#include <cstring>
#include <new>

#include "dom/dom_arena.h"
#include "dom/dom_region.h"

namespace velmora {

const WideString* TDomNameTable::Intern(std::u16string_view name) {
  // The empty name is never stored, and it has to be turned away here because RecentSlot reads
  // name.front() and name.back().
  if (name.empty()) {
    return &Empty();
  }
  // A reference into FRecent, so the assignments below also refill this cache slot.
  const WideString*& recent = FRecent[RecentSlot(name)];
  if (recent && SameText(*recent, name)) {
    return recent;
  }
  const uint32_t hash = HashOfText(name);
  if (const WideString* found = Find(name, hash)) {
    recent = found;
    return found;
  }
  // One block holds the hash word and then the string; kHashBytes of 8 keeps the string aligned,
  // as the static_assert in Empty checks.
  constexpr size_t kBlock = kHashBytes + sizeof(WideString);
  char* block = static_cast<char*>(FArena.AllocateData(kBlock));
  const uint64_t hashWord = hash;
  std::memcpy(block, &hashWord, sizeof(hashWord));
  auto* text = new (block + kHashBytes) WideString(name);
  // If Add throws while growing the slots, the string is destroyed and its block is handed back,
  // so no name stays allocated without being indexed.
  try {
    FNames.Add(hash, TDomRegion::RefOf(text));
  } catch (...) {
    text->~WideString();
    FArena.FreeData(block, kBlock);
    throw;
  }
  recent = text;
  return text;
}

const WideString* TDomNameTable::InternQualified(std::u16string_view prefix,
                                                 std::u16string_view localName) {
  // FJoined is only scratch space, since Intern copies it into the arena; "x" and "item" become
  // "x:item".
  FJoined.assign(prefix);
  FJoined += u':';
  FJoined.append(localName);
  return Intern(FJoined);
}

const WideString* TDomNameTable::Find(std::u16string_view name) const {
  if (name.empty()) {
    return &Empty();
  }
  return Find(name, HashOfText(name));
}

const WideString* TDomNameTable::Find(std::u16string_view name, uint32_t hash) const {
  return TDomRegion::At<const WideString>(FNames.Find(
      hash, [&](uint32_t ref) { return SameText(*TDomRegion::At<const WideString>(ref), name); }));
}

const TDomQualifiedName* TDomNameTable::Intern(const TDomQualifiedName& name) {
  if (FLastQualifiedName && *FLastQualifiedName == name) {
    return FLastQualifiedName;
  }
  // Hashing the pointers works because the names are interned: equal sets always hold equal
  // pointers.
  const uint32_t hash = HashOf(name);
  if (const auto* found =
          TDomRegion::At<const TDomQualifiedName>(FQualifiedNames.Find(hash, [&](uint32_t ref) {
            return *TDomRegion::At<const TDomQualifiedName>(ref) == name;
          }))) {
    FLastQualifiedName = found;
    return found;
  }
  // Should the insertion fail, the entry stays unused in the arena until the arena goes.
  auto* entry = new (FArena.AllocateData(sizeof(TDomQualifiedName))) TDomQualifiedName(name);
  FQualifiedNames.Add(hash, TDomRegion::RefOf(entry));
  FLastQualifiedName = entry;
  return entry;
}

const TDomQualifiedName* TDomQualifiedName::Plain(TDomNameTable& table, std::u16string_view name) {
  const WideString* empty = &TDomNameTable::Empty();
  return table.Intern(TDomQualifiedName{table.Intern(name), empty, empty, empty});
}

const TDomQualifiedName* TDomQualifiedName::Namespaced(TDomNameTable& table,
                                                       std::u16string_view qualifiedName,
                                                       std::u16string_view namespaceURI,
                                                       std::u16string_view prefix,
                                                       std::u16string_view localName) {
  // When there is no prefix, the local name is the whole qualified name, so nodeName is reused;
  // "a:b" with prefix "a" interns "b" on its own.
  const WideString* nodeName = table.Intern(qualifiedName);
  return table.Intern(TDomQualifiedName{nodeName,
                                        prefix.empty() ? nodeName : table.Intern(localName),
                                        table.Intern(namespaceURI), table.Intern(prefix)});
}

const TDomQualifiedName* TDomQualifiedName::WithPrefix(TDomNameTable& table,
                                                       const WideString& prefix) const {
  // Prefix "x" on local name "item" gives node name "x:item" and keeps the local name and
  // namespace as they are.
  return table.Intern(TDomQualifiedName{table.InternQualified(prefix, *LocalName), LocalName,
                                        NamespaceURI, table.Intern(prefix)});
}

void TDomNameTable::Clear() noexcept {
  // The caches are emptied before the names go, so no cached pointer is left pointing at a
  // destroyed string.
  FRecent.fill(nullptr);
  for (auto& checked : FChecked) {
    checked.fill(nullptr);
  }
  // Only the texts need destructors; the qualified-name entries hold nothing but pointers.
  FNames.ForEach([](uint32_t ref) { TDomRegion::At<WideString>(ref)->~WideString(); });
  FNames.Clear();
  FQualifiedNames.Clear();
  FLastQualifiedName = nullptr;
}

const WideString& TDomNameTable::Empty() {
  // Laid out as the table's own names are: its hash in the word before it.
  struct TEmptyName {
    uint64_t Hash;
    WideString Text;
  };
  static_assert(sizeof(uint64_t) == kHashBytes && alignof(WideString) <= kHashBytes);
  static const TEmptyName empty{HashOfText(u""), WideString()};
  return empty.Text;
}

} // namespace velmora
