#pragma once
// The names of a document's elements and attributes, each kept once: nodes refer to entries
// of the table, so equal names are equal pointers and a million elements named "Contact"
// share one string. The sets of names that nodes refer to lie in the document's arena, so
// that a node refers to one in 32 bits.

#include <array>
#include <cstdint>
#include <cstring>

#include "dom/hash_slots.h"
#include "runtime/strings.h"

namespace velmora {

class TDomArena;
class TDomNameTable;

// The names of an element or attribute, as pointers into its document's name table. The
// table keeps each such set of names once, too: a node holds one pointer for all four.
struct TDomQualifiedName {
  const WideString* NodeName;
  const WideString* LocalName;
  const WideString* NamespaceURI;
  const WideString* Prefix;

  // A DOM Level 1 name: no prefix, local name or namespace.
  static const TDomQualifiedName* Plain(TDomNameTable& table, std::u16string_view name);
  static const TDomQualifiedName* Namespaced(TDomNameTable& table,
                                             std::u16string_view qualifiedName,
                                             std::u16string_view namespaceURI,
                                             std::u16string_view prefix,
                                             std::u16string_view localName);
  // This name with another prefix: the node name becomes prefix ":" local name.
  const TDomQualifiedName* WithPrefix(TDomNameTable& table, const WideString& prefix) const;

  bool operator==(const TDomQualifiedName&) const = default;
};

class TDomNameTable {
public:
  explicit TDomNameTable(TDomArena& arena) : FArena(arena) {}
  ~TDomNameTable() { Clear(); }
  TDomNameTable(const TDomNameTable&) = delete;
  TDomNameTable& operator=(const TDomNameTable&) = delete;

  // The table's copy of name, added when missing. The pointer stays valid as long as the
  // table lives.
  const WideString* Intern(std::u16string_view name);
  // The table's copy of prefix ":" localName, added when missing.
  const WideString* InternQualified(std::u16string_view prefix, std::u16string_view localName);
  // The table's copy of name, or nullptr when no node has that name.
  const WideString* Find(std::u16string_view name) const;

  // The table's copy of the set of names, added when missing; valid as long as the table.
  const TDomQualifiedName* Intern(const TDomQualifiedName& name);

  static const WideString& Empty();

  // The hash of a text, as the table keeps it for each of its names.
  static uint32_t HashOfText(std::u16string_view text) {
    return HashSlotsMix(TWideStringHash{}(text));
  }
  // The hash of a name the table holds (or of Empty()): kept in the word before it, so that
  // a key made of names hashes without reading their text.
  static uint32_t HashOfName(const WideString* name) {
    uint64_t hash;
    std::memcpy(&hash, reinterpret_cast<const char*>(name) - kHashBytes, sizeof(hash));
    return static_cast<uint32_t>(hash);
  }
  // Forgets every name; the arena's memory they lie in must still be there (it goes with the
  // arena, after this).
  void Clear() noexcept;

  // How a set of names was checked when a node was made with it: as a plain name, or as the
  // namespace-aware name of an element or of an attribute.
  enum TNameUse : uint8_t { nuPlain, nuElement, nuAttribute, kNameUses };
  // The set of names a node was lately made with from the same qualified name and namespace
  // under the same use, or none. Such a set passed that use's checks, which depend on
  // nothing else, so a hit saves splitting and checking the name again.
  const TDomQualifiedName* FindChecked(TNameUse use, std::u16string_view qualifiedName,
                                       std::u16string_view namespaceURI) const {
    if (qualifiedName.empty()) {
      return nullptr;
    }
    const TDomQualifiedName* name = FChecked[use][RecentSlot(qualifiedName)];
    return name && SameText(*name->NodeName, qualifiedName) &&
                   SameText(*name->NamespaceURI, namespaceURI)
               ? name
               : nullptr;
  }
  // Keeps name, which passed the checks of use, for FindChecked.
  void RememberChecked(TNameUse use, const TDomQualifiedName* name) {
    FChecked[use][RecentSlot(*name->NodeName)] = name;
  }

private:
  const WideString* Find(std::u16string_view name, uint32_t hash) const;
  static constexpr size_t kHashBytes = 8; // before each name, keeping the alignment
  static uint32_t HashOf(const TDomQualifiedName& name) {
    const auto bits = [](const WideString* text) { return reinterpret_cast<uintptr_t>(text); };
    return HashSlotsMix(bits(name.NodeName) * 31 + bits(name.NamespaceURI) * 7 +
                        bits(name.LocalName) + (bits(name.Prefix) >> 4));
  }

  // Names are short: comparing them a word (four units) at a time costs less than a call of
  // memcmp, which serves the longer ones (the generic comparison of char16_t strings goes unit
  // by unit).
  static bool SameText(const WideString& text, std::u16string_view other) {
    const size_t size = other.size();
    if (text.size() != size) {
      return false;
    }
    const char16_t* a = text.data();
    const char16_t* b = other.data();
    if (size < 4) {
      for (size_t i = 0; i < size; ++i) {
        if (a[i] != b[i]) {
          return false;
        }
      }
      return true;
    }
    if (size > kShortText) {
      return std::memcmp(a, b, size * sizeof(char16_t)) == 0;
    }
    // Whole words, the last one overlapping the one before where the size is no multiple of 4.
    for (size_t i = 0; i + 4 < size; i += 4) {
      if (Word(a + i) != Word(b + i)) {
        return false;
      }
    }
    return Word(a + size - 4) == Word(b + size - 4);
  }
  static uint64_t Word(const char16_t* units) {
    uint64_t word;
    std::memcpy(&word, units, sizeof(word));
    return word;
  }
  static constexpr size_t kShortText = 32;
  // The names met lately, by a cheap hash: documents repeat the same few names, and a
  // look here saves hashing the whole name.
  static size_t RecentSlot(std::u16string_view name) {
    return (name.size() * 31 + name.front() * 7 + name.back() + name[name.size() / 2] * 3) &
           (kRecent - 1);
  }
  static constexpr size_t kRecent = 64;
  std::array<const WideString*, kRecent> FRecent{};
  std::array<const TDomQualifiedName*, kRecent> FChecked[kNameUses]{};

  TDomArena& FArena;
  // The names and the sets of names lie in the arena; the slots refer to them.
  TDomHashSlots FNames;
  TDomHashSlots FQualifiedNames;
  WideString FJoined; // where a qualified name is put together, reused
  const TDomQualifiedName* FLastQualifiedName = nullptr; // elements come in runs of a name
};

} // namespace velmora
