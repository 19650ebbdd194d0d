/*
 * Wraps the UCS-4 reader with public and system identifiers; the full source reads an optional XML
 * or text declaration before any text is handed out. The constructor matches "<?xml" followed by
 * white space. ReadDeclaration and its helpers then parse version, encoding and standalone, in
 * that order, and record the kind and place. The start offset then moves past the closing ">" and
 * the source switches to the declared encoding before Reset rereads from the new start. A missing
 * or malformed declaration leaves reading at the first character for the parser. A failed encoding
 * switch raises and sets failurePlace.
 */
#include "xml/input/input_sources.h"

#include "dom/dom_exceptions.h"
#include "dom/xml_rules.h"
#include "xml/codecs/codec_names.h"
#include "xml/codecs/utf_codecs.h"

namespace velmora {

namespace {

// The white space allowed inside a declaration.
constexpr TCharSet kDeclarationSpace(u" \r\n\t");

bool IsQuote(int32_t c) {
  return c == '"' || c == '\'';
}

} // namespace

TXmlSimpleInputSource::TXmlSimpleInputSource(TStream* stream, WideString publicId,
                                             WideString systemId, int32_t bufferSize,
                                             TUnicodeCodecClass codecClass, int64_t initialByte,
                                             int64_t initialChar, int64_t initialColumn,
                                             int64_t initialTabs, int64_t initialLine,
                                             TBomDetection detection)
    : TUtilsUCS4Reader(stream, bufferSize, codecClass, initialByte, initialChar, initialColumn,
                       initialTabs, initialLine, detection),
      FPublicId(std::move(publicId)), FSystemId(std::move(systemId)) {}

WideString TXmlSimpleInputSource::EncodingName() const {
  return NarrowToWide(CodecName(CodecClass()));
}

// A function-try-block: its outer handler can use only the parameters, as the object is gone, and
// it rethrows when it ends. systemId is therefore copied into the base rather than moved, so the
// handler can still name the place.
TXmlInputSource::TXmlInputSource(TStream* stream, WideString publicId, WideString systemId,
                                 int32_t bufferSize, TUnicodeCodecClass codecClass,
                                 bool keepInitialPosition, int64_t initialByte, int64_t initialChar,
                                 int64_t initialColumn, int64_t initialTabs, int64_t initialLine,
                                 TTextPlace* failurePlace) try
    : TXmlSimpleInputSource(stream, std::move(publicId), systemId, bufferSize, codecClass,
                            initialByte, initialChar, initialColumn, initialTabs, initialLine) {
  const CharPosition start = Current();
  // Set before ReadDeclaration, so a decoding failure inside it marks the declaration bad instead
  // of escaping.
  bool declared = false;
  try {
    // Only white space after "<?xml" makes a declaration: "<?xml-stylesheet" begins a
    // processing instruction.
    if (MatchText(u"<?xml") && kDeclarationSpace.Contains(Lookahead().Code)) {
      declared = true;
      FDeclKind = dkXmlOrTextDecl;
      FBadDeclaration = !ReadDeclaration();
    }
  } catch (const Exception&) {
    // Bytes that cannot be decoded before "<?xml" was read are the text's fault.
    FBadDeclaration = declared;
  }
  // The place runs from the character after start to the closing ">" (the look-ahead) when well
  // formed, else to where reading stopped.
  if (declared) {
    TLocationValues where = PlaceAfter(start).Values();
    const CharPosition end = FBadDeclaration ? Current() : Lookahead();
    where.EndByte = end.EndByte;
    where.EndChar = end.CharCount;
    where.EndColumn = end.Column();
    where.EndLine = end.Line;
    where.EndTabs = end.LineTabs;
    FDeclarationPlace = TTextPlace(where, SystemId());
  }
  bool switching = false;
  try {
    if (!declared || FBadDeclaration) {
      // The document is read from its first character; a malformed declaration is the
      // parser's to report.
      Reset();
      return;
    }
    // The text starts after the closing ">", which is never decoded past: the bytes after
    // it may be in the declared encoding only.
    const CharPosition closing = Lookahead();
    // Moves the start by the bytes read through the ">". Example: initial EndByte 0 and a 38-byte
    // declaration gives +38.
    SetStartOffset(StartOffset() + closing.EndByte - Initial().EndByte);
    if (!FDeclaredEncoding.empty()) {
      switching = true;
      SwitchToDeclaredEncoding();
      switching = false;
    }
    // By default later positions count on from the ">"; keepInitialPosition restarts them from the
    // initial values.
    if (!keepInitialPosition) {
      SetInitial(closing);
    }
    Reset();
  } catch (const Exception&) {
    // A failed encoding switch is reported at the declaration; any other failure at the character
    // after the initial position.
    if (failurePlace) {
      *failurePlace = switching ? FDeclarationPlace : PlaceAfter(Initial());
    }
    throw;
  }
} catch (const Exception&) {
  // Failed before the text could be read at all: at its first character.
  if (failurePlace && failurePlace->StartLine() < 0) {
    TLocationValues first;
    first.StartByte = initialByte;
    first.EndByte = initialByte + 1;
    first.StartChar = first.EndChar = initialChar + 1;
    first.StartColumn = first.EndColumn = initialColumn + initialTabs + 1;
    first.StartLine = first.EndLine = initialLine;
    first.StartTabs = first.EndTabs = initialTabs;
    *failurePlace = TTextPlace(first, systemId);
  }
}

TTextPlace TXmlInputSource::PlaceAfter(const CharPosition& position) const {
  TLocationValues place;
  place.StartByte = position.EndByte;
  place.EndByte = position.EndByte + 1;
  place.StartChar = place.EndChar = position.CharCount + 1;
  place.StartColumn = place.EndColumn = position.Column() + 1;
  place.StartLine = place.EndLine = position.Line;
  place.StartTabs = place.EndTabs = position.LineTabs;
  return TTextPlace(place, SystemId());
}

bool TXmlInputSource::ReadDeclaration() {
  // Each pseudo-attribute needs white space before it; spaced records whether some was skipped.
  bool spaced = SkipAny(kDeclarationSpace) > 0;
  if (Current().Code == 'v') {
    if (!spaced || !MatchText(u"ersion") || !ReadEquals() ||
        !ReadQuotedValue(FDeclaredVersion, isVersionNumChar, isVersionNumChar)) {
      return false;
    }
    spaced = SkipAny(kDeclarationSpace) > 0;
  } else {
    // No version makes it a text declaration, which must then carry an encoding.
    FDeclKind = dkTextDecl;
  }
  if (Current().Code == 'e') {
    if (!spaced || !MatchText(u"ncoding") || !ReadEquals() ||
        !ReadQuotedValue(FDeclaredEncoding, isAsciiLetter, isEncNameChar)) {
      return false;
    }
    spaced = SkipAny(kDeclarationSpace) > 0;
  } else if (FDeclKind == dkTextDecl) {
    return false;
  } else {
    FDeclKind = dkXmlDecl;
  }
  if (Current().Code == 's') {
    if (!spaced || !MatchText(u"tandalone") || !ReadEquals() || !ReadStandalone()) {
      return false;
    }
    SkipAny(kDeclarationSpace);
    // Standalone is not allowed in a text declaration and turns a version-and-encoding one into an
    // XML declaration.
    if (FDeclKind == dkTextDecl) {
      return false;
    }
    FDeclKind = dkXmlDecl;
  }
  // The declaration must end with "?>".
  return Current().Code == '?' && Lookahead().Code == '>';
}

bool TXmlInputSource::ReadEquals() {
  SkipAny(kDeclarationSpace);
  if (Current().Code != '=') {
    return false;
  }
  SkipAny(kDeclarationSpace);
  // On success the current character is the opening quote that ReadQuotedValue and ReadStandalone
  // start from.
  return IsQuote(Current().Code);
}

bool TXmlInputSource::ReadQuotedValue(WideString& value, bool (*isFirst)(int32_t),
                                      bool (*isNext)(int32_t)) {
  const int32_t quote = Current().Code;
  WideString collected;
  // Reading stops at the quote that opened; the first character is checked with isFirst, the rest
  // with isNext, and value is set only on success.
  for (Next(); Current().Code != quote; Next()) {
    const int32_t c = Current().Code;
    if (!(collected.empty() ? isFirst(c) : isNext(c))) {
      return false;
    }
    collected += static_cast<char16_t>(c);
  }
  if (collected.empty()) {
    return false;
  }
  value = std::move(collected);
  return true;
}

bool TXmlInputSource::ReadStandalone() {
  const int32_t quote = Current().Code;
  Next();
  // Only "no" or "yes" is accepted, followed by the same quote that opened.
  if (Current().Code == 'n' && MatchText(u"o")) {
    FDeclaredStandalone = sdNo;
  } else if (Current().Code == 'y' && MatchText(u"es")) {
    FDeclaredStandalone = sdYes;
  } else {
    return false;
  }
  Next();
  return Current().Code == quote;
}

void TXmlInputSource::SwitchToDeclaredEncoding() {
  // The name holds only the ASCII characters of EncName.
  const NarrowString name = WideToNarrow(FDeclaredEncoding);
  TUnicodeCodecClass found = nullptr;
  try {
    // A lookup that throws counts as an unknown name.
    found = FindCodecClass(name);
  } catch (const Exception&) {
    found = nullptr;
  }
  const TUnicodeCodecClass mark = BomCodecClass();
  const TUnicodeCodecClass utf16be = TUTF16BECodec::ClassRef();
  const TUnicodeCodecClass utf16le = TUTF16LECodec::ClassRef();
  const char* const kMismatch = "Declared encoding does not match byte order mark.";
  if (found) {
    // A UTF-16BE mark accepts UTF-16BE or UCS-2, a UTF-16LE mark only itself, a UTF-8 mark only
    // UTF-8; other marks and no mark accept any found codec.
    if ((mark == utf16be && found != utf16be && found != TUCS2Codec::ClassRef()) ||
        (mark == utf16le && found != utf16le) ||
        (mark == TUTF8Codec::ClassRef() && found != mark)) {
      throw EConvertError(kMismatch);
    }
    SetCodecClass(found);
    return;
  }
  if (!SameAsciiText(name, "UTF-16")) {
    throw ENot_Supported_Err(dom_messages::kEncodingNotSupported);
  }
  // "UTF-16" with no mark reads big-endian; with either UTF-16 mark the current codec is kept.
  if (!mark) {
    SetCodecClass(utf16be);
  } else if (mark != utf16be && mark != utf16le) {
    throw EConvertError(kMismatch);
  }
}

} // namespace velmora
