/*
 * Holds the well-formedness tests and the cloning for each kind of signal, plus a scan for units
 * that character data may not hold. A signal's text fields are views into the sender's buffers.
 * CloneSignal builds the base through the copying constructor, which gives the clone its own
 * TKept, then points each view at a copy kept there, so the clone stays valid after the sender
 * moves on. Each TestWellformedness checks the signal's own fields and records at most the first
 * fault found. FindCharDataFault pairs a vector pre-scan with a unit-by-unit loop.
 */
#include "xml/signals/signals.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dom/dom_types.h"
#include "dom/parse_errors.h"
#include "dom/uri_rules.h"
#include "dom/xml_rules.h"
#include "runtime/exceptions.h"

namespace velmora {

namespace {

// Returned by reference from SourceUri when there is no location, so it must outlive every call; a
// local empty string would dangle.
const WideString kNoUri;

// Checks characters only: passing true lets "]]>" through, which comments and PI data may contain.
bool IsXmlChars(std::u16string_view text) {
  return FindCharDataFault(text, true) == std::u16string_view::npos;
}

// A reference whose number names an XML character.
bool ResolvesAsCharRef(std::u16string_view reference) {
  try {
    charRefValue(reference);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

} // namespace

namespace {

// Skips blocks of eight units that need no closer look: units from U+0020 to U+D7FF but
// ">" (which may end "]]>"), and TAB, LF and CR.
const char16_t* SkipPlainUnits(const char16_t* p, const char16_t* end) {
#if defined(__SSE2__)
  // Unsigned ranges through a signed compare: flip the top bit first.
  const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
  // Signed threshold just below the flipped space: a lane passes when its flipped unit is greater,
  // i.e. the unit is at least 0x20; 0x1F flips to exactly this value and fails.
  const __m128i low = _mm_set1_epi16(static_cast<short>(0x20 ^ 0x8000) - 1);
  // Flipped 0xD800; lanes below it hold units under 0xD800, so surrogates and U+E000 and above are
  // left to the scalar loop.
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xD800 ^ 0x8000));
  const __m128i greater = _mm_set1_epi16('>');
  const __m128i tab = _mm_set1_epi16(0x09);
  const __m128i lineFeed = _mm_set1_epi16(0x0A);
  const __m128i carriageReturn = _mm_set1_epi16(0x0D);
  while (end - p >= 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i flipped = _mm_xor_si128(units, flip);
    // Example: 'A' (0x41) flips to 0x8041, negative as a signed lane, which is above low and below
    // high, so its lane is all ones.
    __m128i good = _mm_and_si128(_mm_cmpgt_epi16(flipped, low), _mm_cmplt_epi16(flipped, high));
    // '>' is removed even when allowCDataEnd is true, so every '>' is seen by the loop that looks
    // back for "]]".
    good = _mm_andnot_si128(_mm_cmpeq_epi16(units, greater), good);
    // TAB, LF and CR lie below 0x20 and failed the range test, so they are added back here.
    good = _mm_or_si128(good, _mm_cmpeq_epi16(units, tab));
    good = _mm_or_si128(good, _mm_cmpeq_epi16(units, lineFeed));
    good = _mm_or_si128(good, _mm_cmpeq_epi16(units, carriageReturn));
    // _mm_movemask_epi8 gives one bit per byte, two per lane, so 0xFFFF means all eight units
    // passed; otherwise the block is returned from its first unit.
    if (_mm_movemask_epi8(good) != 0xFFFF) {
      return p;
    }
    p += 8;
  }
#else
  (void)end;
#endif
  // Without SSE2 nothing is skipped and the caller checks every unit; a final block of fewer than
  // eight units is always left to the caller.
  return p;
}

} // namespace

// Returns the index of the first unit that is no XML character, of an unpaired surrogate, or,
// unless allowCDataEnd, of the first ']' of "]]>"; otherwise npos. The vector scan only skips a
// plain prefix; after the first block that needs a look, every remaining unit is checked singly.
// Example: "a]]>b" with allowCDataEnd false returns 1.
size_t FindCharDataFault(std::u16string_view text, bool allowCDataEnd) {
  const char16_t* const begin = text.data();
  const char16_t* const end = begin + text.size();
  for (const char16_t* p = SkipPlainUnits(begin, end); p < end; ++p) {
    const char16_t c = *p;
    if (c >= 0x20 && c < 0xD800) {
      // The look-back may read units in blocks the vector scan skipped; p - begin >= 2 keeps both
      // reads inside the text.
      if (c == '>' && !allowCDataEnd && p - begin >= 2 && p[-1] == ']' && p[-2] == ']') {
        return static_cast<size_t>(p - 2 - begin);
      }
      continue;
    }
    // U+FFFE and U+FFFF fall outside these ranges and are reported.
    if (c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0xE000 && c <= 0xFFFD)) {
      continue;
    }
    // A high surrogate counts only with a low one right after it, and the pair is skipped whole; a
    // lone low surrogate, or a high one at the end, is reported at its own index.
    if (c >= 0xD800 && c <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      ++p;
      continue;
    }
    return static_cast<size_t>(p - begin);
  }
  return std::u16string_view::npos;
}

// What a clone owns: its location's answers and URI, and its texts.
class TXmlSignal::TKept final : public TValueLocation {
public:
  // Snapshots the location's values through ValuesOf and copies its URI, so the clone no longer
  // reads through the sender's location; a null location gives an empty URI.
  explicit TKept(const TextLocation* location)
      : TValueLocation(ValuesOf(location)),
        FSourceUri(location ? location->SourceUri() : WideString()) {}
  const WideString& SourceUri() const override { return FSourceUri; }

  // Each text gets its own heap string, so a returned view stays valid while FTexts grows:
  // reallocating the vector moves the pointers, not the strings.
  std::u16string_view Keep(std::u16string_view text) {
    return *FTexts.emplace_back(std::make_unique<WideString>(text));
  }

private:
  WideString FSourceUri;
  std::vector<std::unique_ptr<WideString>> FTexts;
};

// Takes the kind, and the DOM node and DTD object resolved through the source's location at this
// moment, and binds the clone to origin. FLocation then points at the clone's own TKept, so
// location answers come from the snapshot.
TXmlSignal::TXmlSignal(const TXmlSignal& source, TXmlCustomReader* origin)
    : FKind(source.FKind), FOrigin(origin), FLocation(nullptr),
      FDomNode(source.DomNode()), FDtdObject(source.DtdObject()),
      FKept(new TKept(source.FLocation)) {
  FLocation = FKept;
}

// Clearing the pointer lets a later Keep start a fresh store instead of using freed memory.
void TXmlSignal::FreeKept() {
  delete FKept;
  FKept = nullptr;
}

// An object set on the signal wins over the location's; with neither, nullptr. DomNode follows the
// same rule.
TDtdObject* TXmlSignal::DtdObject() const {
  return FDtdObject ? FDtdObject : FLocation ? FLocation->DtdObject() : nullptr;
}

TDomNode* TXmlSignal::DomNode() const {
  return FDomNode ? FDomNode : FLocation ? FLocation->DomNode() : nullptr;
}

const WideString& TXmlSignal::SourceUri() const {
  return FLocation ? FLocation->SourceUri() : kNoUri;
}

// The location's values, with node and object replaced by the resolved ones, so fields set on the
// signal override what the location reports.
TLocationValues TXmlSignal::Values() const {
  TLocationValues values = FLocation ? FLocation->Values() : TLocationValues();
  values.DomNode = DomNode();
  values.DtdObject = DtdObject();
  return values;
}

// Base test: checks nothing and leaves fault unset.
void TXmlSignal::TestWellformedness(TSignalFault&) const {}

// Creates the store on first use for a signal that has none; FLocation is left as it is, so only
// texts live in the new store.
std::u16string_view TXmlSignal::Keep(std::u16string_view text) {
  if (!FKept) {
    FKept = new TKept(nullptr);
  }
  return FKept->Keep(text);
}

// Start of a document or fragment.

void TXmlStartDocumentSignal::TestWellformedness(TSignalFault& fault) const {
  // An empty field means not declared and is not tested; the encoding is tested first, so when
  // both are wrong only ekInvalidEncodingName is reported.
  if (!DeclaredEncoding.empty() && !conformsToEncName(DeclaredEncoding)) {
    fault.Set(ekInvalidEncodingName);
  } else if (!DeclaredVersion.empty() && !conformsToVersionNum(DeclaredVersion)) {
    fault.Set(ekInvalidVersion);
  }
}

// The copy still views the sender's text, which a handler must not keep, so each view is pointed
// at a copy kept in the clone; fields that are not views are taken over as they are.
std::unique_ptr<TXmlSignal> TXmlStartDocumentSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlStartDocumentSignal>(*this, origin);
  clone->DeclaredEncoding = clone->Keep(DeclaredEncoding);
  clone->ActualEncoding = clone->Keep(ActualEncoding);
  clone->DeclaredStandalone = DeclaredStandalone;
  clone->DeclaredVersion = clone->Keep(DeclaredVersion);
  return clone;
}

// Only the encoding is tested, and the fault carries the offending value as its snippet.
void TXmlStartDocumentFragmentSignal::TestWellformedness(TSignalFault& fault) const {
  if (!ActualEncoding.empty() && !conformsToEncName(ActualEncoding)) {
    fault.Set(ekInvalidEncodingName, ActualEncoding);
  }
}

std::unique_ptr<TXmlSignal>
TXmlStartDocumentFragmentSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlStartDocumentFragmentSignal>(*this, origin);
  clone->ActualEncoding = clone->Keep(ActualEncoding);
  return clone;
}

// Elements and attributes.

void TXmlStartElementSignal::TestWellformedness(TSignalFault& fault) const {
  if (!conformsToName(TagName)) {
    fault.Set(ekInvalidElementName, TagName);
  }
}

std::unique_ptr<TXmlSignal> TXmlStartElementSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlStartElementSignal>(*this, origin);
  clone->TagName = clone->Keep(TagName);
  clone->MayDeclareNamespaces = MayDeclareNamespaces;
  return clone;
}

void TXmlEndElementSignal::TestWellformedness(TSignalFault& fault) const {
  if (!conformsToName(TagName)) {
    fault.Set(ekInvalidElementName, TagName);
  }
}

std::unique_ptr<TXmlSignal> TXmlEndElementSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlEndElementSignal>(*this, origin);
  clone->TagName = clone->Keep(TagName);
  return clone;
}

// The value as written between its quotes: no "<", only XML characters, and references
// that are complete, with names or valid character numbers.
void TestAttValueText(std::u16string_view value, TSignalFault& fault) {
  // Walks the raw value: a reference is checked whole and skipped, and any other unit is checked
  // alone; the first fault ends the walk. Example: "a&amp;b" finds ';' at 5, tests the name "amp",
  // and resumes at 6.
  size_t i = 0;
  while (i < value.size()) {
    const char16_t c = value[i];
    if (c == '&') {
      // Without a ';' after the '&', the whole value becomes the snippet, and a '#' right after
      // the '&' selects the character-reference kind.
      const size_t end = value.find(u';', i + 1);
      if (end == std::u16string_view::npos) {
        const bool charRef = i + 1 < value.size() && value[i + 1] == '#';
        fault.Set(charRef ? ekCharRefWithoutSemicolon : ekEntityRefWithoutSemicolon, value);
        return;
      }
      const std::u16string_view reference = value.substr(i, end + 1 - i);
      const std::u16string_view name = value.substr(i + 1, end - i - 1);
      // A name starting with '#' marks a character reference; the whole "&#...;" is passed,
      // delimiters included.
      if (!name.empty() && name[0] == '#') {
        if (!ResolvesAsCharRef(reference)) {
          fault.Set(ekInvalidCharRef, reference);
          return;
        }
      } else if (!conformsToName(name)) {
        fault.Set(ekInvalidEntityName, name);
        return;
      }
      i = end + 1;
      continue;
    }
    if (c == '<') {
      fault.Set(ekLessThanInAttributeValue, u"<");
      return;
    }
    if (!isXmlCharUnit(c)) {
      fault.Set(ekInvalidCharInAttributeValue, value.substr(i, 1));
      return;
    }
    ++i;
  }
}

void TestCharRefs(std::u16string_view text, TSignalFault& fault) {
  for (size_t start = text.find(u"&#"); start != std::u16string_view::npos;
       start = text.find(u"&#", start + 2)) {
    const size_t end = text.find(u';', start);
    const std::u16string_view reference = text.substr(start, end - start + 1);
    if (end == std::u16string_view::npos || !ResolvesAsCharRef(reference)) {
      fault.Set(ekInvalidCharRef, reference);
      return;
    }
  }
}

void TXmlAttributeSignal::TestWellformedness(TSignalFault& fault) const {
  // The name is tested first; a bad name skips the value test.
  if (!conformsToName(AttrName)) {
    fault.Set(ekInvalidAttributeName, AttrName);
    return;
  }
  TestAttValueText(AttrValue, fault);
}

std::unique_ptr<TXmlSignal> TXmlAttributeSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlAttributeSignal>(*this, origin);
  clone->AttrType = AttrType;
  clone->AttrName = clone->Keep(AttrName);
  clone->AttrValue = clone->Keep(AttrValue);
  return clone;
}

// Text.

void TXmlPCDATASignal::TestWellformedness(TSignalFault& fault) const {
  // With allowCDataEnd false, "]]>" in text is also a fault; the whole text becomes the snippet,
  // cut to 60 units when shown.
  if (FindCharDataFault(Text, false) != std::u16string_view::npos) {
    fault.Set(ekInvalidCharacter, Text);
  }
}

std::unique_ptr<TXmlSignal> TXmlPCDATASignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlPCDATASignal>(*this, origin);
  clone->IsCharRef = IsCharRef;
  clone->Text = clone->Keep(Text);
  return clone;
}

void TXmlCDATASignal::TestWellformedness(TSignalFault& fault) const {
  if (FindCharDataFault(Text, false) != std::u16string_view::npos) {
    // Same test as for text, but no snippet is recorded.
    fault.Set(ekInvalidCDataContent);
  }
}

std::unique_ptr<TXmlSignal> TXmlCDATASignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlCDATASignal>(*this, origin);
  clone->Text = clone->Keep(Text);
  return clone;
}

void TXmlCommentSignal::TestWellformedness(TSignalFault& fault) const {
  // Empty text has no last unit, so it returns before Text.back() is reached.
  if (Text.empty()) {
    return;
  }
  // Order matters: a comment ending in "--" reports the double hyphen, not the trailing one.
  if (Text.find(u"--") != std::u16string_view::npos) {
    fault.Set(ekDoubleHyphenInComment, u"--", u"-");
  } else if (Text.back() == '-') {
    fault.Set(ekCommentEndsWithHyphen, u"-");
  } else if (!IsXmlChars(Text)) {
    fault.Set(ekInvalidCharacter, Text);
  }
}

std::unique_ptr<TXmlSignal> TXmlCommentSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlCommentSignal>(*this, origin);
  clone->Text = clone->Keep(Text);
  return clone;
}

void TXmlProcessingInstructionSignal::TestWellformedness(TSignalFault& fault) const {
  if (!conformsToPITarget(PITarget)) {
    fault.Set(ekInvalidPITarget, PITarget);
  } else if (PIData.find(u"?>") != std::u16string_view::npos) {
    fault.Set(ekInvalidPITarget, u"?>");
  } else if (!IsXmlChars(PIData)) {
    fault.Set(ekInvalidCharacter, PIData);
  }
}

std::unique_ptr<TXmlSignal>
TXmlProcessingInstructionSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlProcessingInstructionSignal>(*this, origin);
  clone->PIData = clone->Keep(PIData);
  clone->PITarget = clone->Keep(PITarget);
  return clone;
}

void TXmlEntityRefSignal::TestWellformedness(TSignalFault& fault) const {
  if (!conformsToName(RefName)) {
    fault.Set(ekInvalidEntityName, RefName);
  }
}

std::unique_ptr<TXmlSignal> TXmlEntityRefSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlEntityRefSignal>(*this, origin);
  clone->RefName = clone->Keep(RefName);
  return clone;
}

// The document type declaration.

void TXmlDoctypeSignal::TestWellformedness(TSignalFault& fault) const {
  // Tested in the order name, public ID, system ID; only the first failure is reported.
  if (!conformsToName(DeclName)) {
    fault.Set(ekInvalidDoctypeName, DeclName);
  } else if (!conformsToPubidChars(PublicId)) {
    fault.Set(ekInvalidPublicId, PublicId);
  } else if (!conformsToSystemLiteralChars(SystemId)) {
    fault.Set(ekInvalidSystemId, SystemId);
  }
}

std::unique_ptr<TXmlSignal> TXmlDoctypeSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlDoctypeSignal>(*this, origin);
  clone->InternalSubset = clone->Keep(InternalSubset);
  clone->DeclName = clone->Keep(DeclName);
  clone->SubsetByte = SubsetByte;
  clone->SubsetChar = SubsetChar;
  clone->SubsetColumn = SubsetColumn;
  clone->SubsetLine = SubsetLine;
  clone->PublicId = clone->Keep(PublicId);
  clone->SystemId = clone->Keep(SystemId);
  return clone;
}

// Prefix mappings.

void TXmlStartPrefixMappingSignal::TestWellformedness(TSignalFault& fault) const {
  // The prefix xmlns may map only to the xmlns namespace URI; an empty prefix, for the default
  // namespace, skips the NCName test. The URI is tested only after the prefix passes.
  if ((MappedPrefix == kXmlnsName && MappedUri != XmlnsNamespaceURI) ||
      (!MappedPrefix.empty() && !conformsToNCName(MappedPrefix))) {
    fault.Set(ekInvalidPrefix, MappedPrefix);
  } else if (!isUriReference(MappedUri)) {
    fault.Set(ekInvalidNamespaceUri, MappedUri);
  }
}

std::unique_ptr<TXmlSignal>
TXmlStartPrefixMappingSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlStartPrefixMappingSignal>(*this, origin);
  clone->MappedPrefix = clone->Keep(MappedPrefix);
  clone->MappedUri = clone->Keep(MappedUri);
  return clone;
}

void TXmlEndPrefixMappingSignal::TestWellformedness(TSignalFault& fault) const {
  if (!MappedPrefix.empty() && !conformsToNCName(MappedPrefix)) {
    fault.Set(ekInvalidPrefix, MappedPrefix);
  }
}

std::unique_ptr<TXmlSignal>
TXmlEndPrefixMappingSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlEndPrefixMappingSignal>(*this, origin);
  clone->MappedPrefix = clone->Keep(MappedPrefix);
  return clone;
}

// The end of a parse.

std::unique_ptr<TXmlSignal> TXmlCompletedSignal::CloneSignal(TXmlCustomReader* origin) const {
  // These signals have no text fields, so the copying constructor does the whole clone.
  return std::make_unique<TXmlCompletedSignal>(*this, origin);
}

std::unique_ptr<TXmlSignal> TXmlAbortedSignal::CloneSignal(TXmlCustomReader* origin) const {
  return std::make_unique<TXmlAbortedSignal>(*this, origin);
}

} // namespace velmora
