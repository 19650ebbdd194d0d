/*
 * Turns error kinds and error records into text for people. One table pairs each listed kind with
 * its spelled name and a sentence template. FindKind searches that table, and both ErrorKindName
 * and ErrorMessage go through it; each falls back to generic text for a kind the table lacks.
 * ErrorMessage fills the template's placeholders from the record's snippet and clue, passing each
 * through Shown, which escapes control units and cuts long text. SeverityName alone does not use
 * the table and answers from SeverityOf.
 */
#include "xml/signals/error_texts.h"

#include <string>

#include "dom/parse_errors.h"

namespace velmora {

namespace {

// One row of the table: a kind, its name as spelled in code, and the template ErrorMessage fills.
struct TKindText {
  // FindKind returns the first row whose kind matches, so a kind listed twice only ever shows its
  // first row.
  TXmlErrorType Kind;
  // ErrorKindName returns this text as written, so it must keep the enumerator's spelling.
  const char* Name;
  // The sentence: "%s" stands for the snippet, "%S" for the snippet in quotes after a space
  // when there is one, "%c" for the clue, "%C" for the clue in parentheses after a space
  // when there is one.
  const char* Message;
};

// The order of rows is for readers only: lookup is a linear search, so a row may be added
// anywhere. ErrorMessage knows only %s, %S, %c and %C; any other '%' sequence is copied as
// written. Example: ekSecondIdAttribute with clue p and snippet key reads "element 'p' has a
// second ID attribute 'key'", since %c and %s are filled independently of their order in the
// sentence.
constexpr TKindText kKindTexts[] = {
    {ekUndeclaredEntity, "ekUndeclaredEntity", "entity '%s' is not declared"},
    // Declarations (warnings first, then validity errors, then well-formedness).
    {ekNoDtd, "ekNoDtd", "the document declares nothing to validate against"},
    {ekDuplicateAttlist, "ekDuplicateAttlist", "second ATTLIST declaration for element '%s'"},
    {ekDuplicateAttributeDecl, "ekDuplicateAttributeDecl",
     "attribute '%s' is declared again; the first declaration holds"},
    {ekDuplicateEntityDecl, "ekDuplicateEntityDecl",
     "entity '%s' is declared again; the first declaration holds"},
    {ekDuplicatePEDecl, "ekDuplicatePEDecl",
     "parameter entity '%s' is declared again; the first declaration holds"},
    {ekInvalidDefaultValue, "ekInvalidDefaultValue",
     "default value '%s' does not fit its attribute type"},
    {ekInvalidAttributeValue, "ekInvalidAttributeValue",
     "value '%s' does not fit the declared attribute type"},
    {ekDuplicateElementDecl, "ekDuplicateElementDecl", "element '%s' is declared again"},
    {ekDuplicateEnumToken, "ekDuplicateEnumToken", "token '%s' repeats in the enumeration"},
    {ekSecondIdAttribute, "ekSecondIdAttribute", "element '%c' has a second ID attribute '%s'"},
    {ekDuplicateId, "ekDuplicateId", "ID '%s' is used twice"},
    {ekDuplicateMixedName, "ekDuplicateMixedName", "'%s' repeats in a mixed-content declaration"},
    {ekDuplicateNotationDecl, "ekDuplicateNotationDecl", "notation '%s' is declared again"},
    {ekSecondNotationAttribute, "ekSecondNotationAttribute",
     "element '%c' has a second NOTATION attribute '%s'"},
    {ekDuplicateNotationToken, "ekDuplicateNotationToken",
     "notation '%s' repeats in a NOTATION type"},
    {ekCDataInElementContent, "ekCDataInElementContent",
     "CDATA section in the element content of '%s'"},
    {ekContentMismatch, "ekContentMismatch",
     "the content of '%s' does not match its declaration%C"},
    {ekElementInPCDataContent, "ekElementInPCDataContent",
     "element '%c' inside '%s', which is declared (#PCDATA)"},
    {ekTextInElementContent, "ekTextInElementContent", "text in the element content of '%s'"},
    {ekContentInEmptyElement, "ekContentInEmptyElement", "'%s' is declared EMPTY but has content"},
    {ekEntityDeclaredLater, "ekEntityDeclaredLater",
     "default value refers to entity '%s' declared after it"},
    {ekFixedValueMismatch, "ekFixedValueMismatch", "attribute '%s' must have the value '%c'"},
    {ekInvalidIdDefault, "ekInvalidIdDefault",
     "ID attribute '%s' must be declared #IMPLIED or #REQUIRED"},
    {ekAmbiguousContentModel, "ekAmbiguousContentModel",
     "two alternatives of the model of '%s' match its content"},
    {ekNotationOnEmptyElement, "ekNotationOnEmptyElement",
     "NOTATION attribute '%s' on element '%c' declared EMPTY"},
    {ekCondSectPENesting, "ekCondSectPENesting",
     "conditional section and its '%c' lie in different parameter entities"},
    {ekDeclPENesting, "ekDeclPENesting", "declaration ends in another parameter entity"},
    {ekGroupPENesting, "ekGroupPENesting", "parenthesis closed in another parameter entity"},
    {ekRequiredAttributeMissing, "ekRequiredAttributeMissing",
     "required attribute '%s' is missing on '%c'"},
    {ekUnmatchedIdRef, "ekUnmatchedIdRef", "no element has the ID '%s'"},
    {ekUndeclaredAttribute, "ekUndeclaredAttribute", "attribute '%s' of '%c' is not declared"},
    {ekUndeclaredElement, "ekUndeclaredElement", "element '%s' is not declared"},
    {ekUndeclaredNotation, "ekUndeclaredNotation", "notation '%s' is not declared"},
    {ekUndeclaredPE, "ekUndeclaredPE", "parameter entity '%s' is not declared"},
    {ekNotUnparsedEntity, "ekNotUnparsedEntity", "'%s' names no unparsed entity"},
    {ekStandaloneNormalization, "ekStandaloneNormalization",
     "standalone document: normalization changed attribute '%s', declared externally"},
    {ekExtSubsetNotFound, "ekExtSubsetNotFound", "external subset '%s' cannot be opened%C"},
    {ekStandaloneDefault, "ekStandaloneDefault",
     "standalone document: attribute '%s' comes from an external default"},
    {ekStandaloneWhitespace, "ekStandaloneWhitespace",
     "standalone document: white space in '%s', whose element content is declared externally"},
    {ekRootNameMismatch, "ekRootNameMismatch",
     "root element '%s' differs from the document type name '%c'"},
    {ekExternalEntityInAttribute, "ekExternalEntityInAttribute",
     "attribute value refers to external entity '%s'"},
    {ekEntityDeclaredLaterWf, "ekEntityDeclaredLaterWf",
     "default value refers to entity '%s' declared after it"},
    {ekExternalEntityInStandalone, "ekExternalEntityInStandalone",
     "standalone document refers to entity '%s', declared externally"},
    {ekInvalidPEName, "ekInvalidPEName", "'%s' is not a valid parameter-entity name"},
    {ekMalformedReplacementText, "ekMalformedReplacementText",
     "the replacement text of entity '%s' is not well-formed"},
    {ekPEEndsInMarkup, "ekPEEndsInMarkup", "parameter entity '%s' ends inside a declaration"},
    {ekRecursiveEntity, "ekRecursiveEntity", "recursive entity '%s'%C"},
    {ekUnparsedEntityReference, "ekUnparsedEntityReference",
     "reference to unparsed entity '%s'"},
    {ekUndeclaredEntityWf, "ekUndeclaredEntityWf", "entity '%s' is not declared"},
    {ekInvalidAttlistStart, "ekInvalidAttlistStart", "expected '%c'"},
    {ekCondSectInIntSubset, "ekCondSectInIntSubset",
     "conditional section in the internal subset"},
    {ekInvalidElementDeclStart, "ekInvalidElementDeclStart", "expected '%c'"},
    {ekInvalidEntityDeclStart, "ekInvalidEntityDeclStart", "expected '%c'"},
    {ekInvalidAttlistElementType, "ekInvalidAttlistElementType",
     "'%s' is not a valid element type"},
    {ekInvalidAttlistDecl, "ekInvalidAttlistDecl", "malformed ATTLIST declaration"},
    {ekInvalidAttDefName, "ekInvalidAttDefName", "'%s' is not a valid attribute name"},
    {ekInvalidCondSect, "ekInvalidCondSect", "malformed conditional section"},
    {ekInvalidContentSpecChar, "ekInvalidContentSpecChar", "unexpected '%s' in a content model"},
    {ekInvalidElementDecl, "ekInvalidElementDecl", "malformed ELEMENT declaration '%s'"},
    {ekInvalidAttDefElementType, "ekInvalidAttDefElementType",
     "'%s' is not a valid element type"},
    {ekInvalidElementDeclName, "ekInvalidElementDeclName", "'%s' is not a valid element name"},
    {ekInvalidEntityDecl, "ekInvalidEntityDecl", "malformed ENTITY declaration"},
    {ekInvalidEntityDeclName, "ekInvalidEntityDeclName", "'%s' is not a valid entity name"},
    {ekInvalidPEDeclName, "ekInvalidPEDeclName", "'%s' is not a valid parameter-entity name"},
    {ekInvalidEntityValue, "ekInvalidEntityValue", "invalid entity value '%s'"},
    {ekInvalidPEValue, "ekInvalidPEValue", "invalid parameter-entity value '%s'"},
    {ekInvalidEnumToken, "ekInvalidEnumToken", "'%s' is not a valid enumeration token"},
    {ekInvalidMarkupDecl, "ekInvalidMarkupDecl", "markup declaration expected"},
    {ekInvalidNotationDecl, "ekInvalidNotationDecl", "malformed NOTATION declaration"},
    {ekInvalidNDataName, "ekInvalidNDataName", "'%s' is not a valid notation name"},
    {ekInvalidNotationDeclName, "ekInvalidNotationDeclName", "'%s' is not a valid notation name"},
    {ekInvalidNotationToken, "ekInvalidNotationToken", "'%s' is not a valid notation name"},
    {ekInvalidPEDecl, "ekInvalidPEDecl", "malformed parameter ENTITY declaration"},
    {ekMisplacedAny, "ekMisplacedAny", "'ANY' inside a content model"},
    {ekMisplacedEmpty, "ekMisplacedEmpty", "'EMPTY' inside a content model"},
    {ekMisplacedPCData, "ekMisplacedPCData", "'#PCDATA' must come first in a content model"},
    {ekInvalidContentModel, "ekInvalidContentModel", "invalid content model near '%s'%C"},
    {ekEntityValueAndExternalId, "ekEntityValueAndExternalId",
     "entity has both a value and an external identifier"},
    {ekPEValueAndExternalId, "ekPEValueAndExternalId",
     "parameter entity has both a value and an external identifier"},
    {ekInvalidNotationDeclStart, "ekInvalidNotationDeclStart", "expected '%c'"},
    {ekPERefInMarkup, "ekPERefInMarkup",
     "reference to parameter entity '%s' inside a declaration of the internal subset"},
    {ekUnclosedCondSect, "ekUnclosedCondSect", "conditional section not closed by '%c'"},
    {ekUnreadablePE, "ekUnreadablePE", "parameter entity '%s' cannot be read"},

    {ekInputEncodingError, "ekInputEncodingError",
     "the encoding contradicts the byte-order mark, or the first characters cannot be decoded"},
    {ekInvalidCDataStart, "ekInvalidCDataStart", "malformed CDATA section start, expected '%c'"},
    {ekInvalidCommentStart, "ekInvalidCommentStart", "malformed comment start, expected '%c'"},
    {ekInvalidDoctypeStart, "ekInvalidDoctypeStart", "malformed DOCTYPE start, expected '%c'"},
    {ekDuplicateAttribute, "ekDuplicateAttribute", "attribute '%s' is given twice"},
    {ekDoubleHyphenInComment, "ekDoubleHyphenInComment", "'--' inside a comment"},
    {ekSecondRootElement, "ekSecondRootElement", "element '%s' after the root element"},
    {ekCommentEndsWithHyphen, "ekCommentEndsWithHyphen", "comment ends with '-'"},
    {ekInvalidAttributeName, "ekInvalidAttributeName", "'%s' is not a valid attribute name"},
    {ekInvalidCharInAttributeValue, "ekInvalidCharInAttributeValue",
     "character not allowed in an attribute value"},
    {ekInvalidCDataContent, "ekInvalidCDataContent", "character not allowed in a CDATA section"},
    {ekInvalidCharacter, "ekInvalidCharacter", "character not allowed here, or bytes that "
                                               "cannot be decoded"},
    {ekInvalidCharRef, "ekInvalidCharRef", "'%s' is not a valid character reference"},
    {ekInvalidElementName, "ekInvalidElementName", "'%s' is not a valid element name"},
    {ekInvalidEncodingName, "ekInvalidEncodingName", "invalid encoding name"},
    {ekInvalidEntityName, "ekInvalidEntityName", "'%s' is not a valid entity name"},
    {ekInvalidPITarget, "ekInvalidPITarget", "'%s' is not allowed as processing instruction "
                                             "target"},
    {ekInvalidPublicId, "ekInvalidPublicId", "invalid public identifier '%s'"},
    {ekInvalidSystemId, "ekInvalidSystemId", "invalid system identifier '%s'"},
    {ekInvalidTextDeclaration, "ekInvalidTextDeclaration", "malformed text declaration"},
    {ekInvalidVersion, "ekInvalidVersion", "invalid version number"},
    {ekInvalidXmlDeclaration, "ekInvalidXmlDeclaration", "malformed XML declaration"},
    {ekMissingSubsetStart, "ekMissingSubsetStart", "expected '%c' or the end of the DOCTYPE"},
    {ekLessThanInAttributeValue, "ekLessThanInAttributeValue", "'<' in an attribute value"},
    {ekMissingElementName, "ekMissingElementName", "element name expected after '<'"},
    {ekUnclosedRootElement, "ekUnclosedRootElement", "the input ends inside element '%c'"},
    {ekMissingEntityName, "ekMissingEntityName", "entity name expected after '&'"},
    {ekMissingEqualsSign, "ekMissingEqualsSign", "'=' expected after the attribute name"},
    {ekMissingQuote, "ekMissingQuote", "attribute value not quoted or not closed"},
    {ekEndTagMismatch, "ekEndTagMismatch", "end tag '%s' does not match the open element"},
    {ekMissingWhitespace, "ekMissingWhitespace", "white space expected"},
    {ekContentOutsideRoot, "ekContentOutsideRoot", "'%s' outside the root element"},
    {ekInvalidPublicKeyword, "ekInvalidPublicKeyword", "'%c' expected"},
    {ekInvalidLiteral, "ekInvalidLiteral", "quoted literal expected"},
    {ekUnclosedInternalSubset, "ekUnclosedInternalSubset", "internal subset not closed by ']'"},
    {ekMissingRootElement, "ekMissingRootElement", "no root element"},
    {ekInvalidSystemKeyword, "ekInvalidSystemKeyword", "'%c' expected"},
    {ekUnclosedCDataSection, "ekUnclosedCDataSection", "the input ends inside a CDATA section"},
    {ekCharRefWithoutSemicolon, "ekCharRefWithoutSemicolon",
     "character reference not ended by ';'"},
    {ekUnclosedComment, "ekUnclosedComment", "comment not closed by '-->'"},
    {ekUnclosedDoctype, "ekUnclosedDoctype", "DOCTYPE not closed"},
    {ekUnclosedTag, "ekUnclosedTag", "tag not closed, expected '%c'"},
    {ekEntityRefWithoutSemicolon, "ekEntityRefWithoutSemicolon",
     "entity reference not ended by ';'"},
    {ekUnclosedPI, "ekUnclosedPI", "the input ends inside a processing instruction"},
    {ekDoctypeAfterRoot, "ekDoctypeAfterRoot", "DOCTYPE after the root element"},
    {ekSecondDoctype, "ekSecondDoctype", "second DOCTYPE"},
    {ekInvalidDoctypeName, "ekInvalidDoctypeName", "'%s' is not a valid DOCTYPE name"},
    {ekInvalidNamespaceUri, "ekInvalidNamespaceUri", "'%s' is not a valid namespace URI"},
    {ekInvalidPrefix, "ekInvalidPrefix", "'%s' is not a valid prefix"},
    {ekPrefixMappingMismatch, "ekPrefixMappingMismatch",
     "prefix mapping '%s' does not end in order"},
    {ekEncodingNotSupported, "ekEncodingNotSupported", "the declared encoding is not supported"},
    {ekResourceNotFound, "ekResourceNotFound", "external entity%S was not read%C"},
    {ekUnreadableExternalEntity, "ekUnreadableExternalEntity",
     "external entity cannot be decoded"},
    {ekUnsupportedVersion, "ekUnsupportedVersion", "XML version other than 1.0"},
};

// Scans the whole table and returns the first row with the kind, or nullptr when no row has it;
// both callers turn nullptr into fallback text rather than failing.
const TKindText* FindKind(TXmlErrorType errorKind) {
  for (const TKindText& text : kKindTexts) {
    if (text.Kind == errorKind) {
      return &text;
    }
  }
  return nullptr;
}

// Snippets of the document are shown short and on one line; a clue (the reason a resolver
// gives, with the path it tried) may take longer, so that its point is not cut off.
constexpr size_t kLongestSnippet = 60;
// Only %C uses this length; %c shows the clue cut at kLongestSnippet like any snippet.
constexpr size_t kLongestClue = 400;

// Copies at most longest UTF-16 units and writes each unit below 0x20 as a backslash, an 'x' and
// two lowercase hex digits, so a tab becomes the four characters \x09. It appends "..." when the
// text was longer, then converts to narrow text. Escaping keeps line breaks and tabs from
// splitting the one-line message. Example: an 80-unit snippet shows its first 60 units followed by
// "...".
NarrowString Shown(const WideString& text, size_t longest = kLongestSnippet) {
  WideString shown;
  for (char16_t c : std::u16string_view(text).substr(0, longest)) {
    if (c < 0x20) {
      shown.push_back(u'\\');
      shown.push_back(u'x');
      // c is below 0x20 here, so c >> 4 is 0 or 1 and c & 15 picks the low digit: 0x0A gives "0a".
      shown += u"0123456789abcdef"[c >> 4];
      shown += u"0123456789abcdef"[c & 15];
    } else {
      shown += c;
    }
  }
  // Compares against the full length, so a text of exactly longest units gets no ellipsis.
  if (text.size() > longest) {
    shown += u"...";
  }
  // Cutting and escaping happen on UTF-16 units before conversion, so the limits count units, not
  // the bytes of the narrow result.
  return WideToNarrow(shown);
}

} // namespace

NarrowString ErrorKindName(TXmlErrorType errorKind) {
  const TKindText* text = FindKind(errorKind);
  // A kind missing from the table still gets a distinct name built from its numeric value, e.g.
  // "kind 17", so tools can tell such kinds apart.
  return text ? NarrowString(text->Name) : "kind " + std::to_string(errorKind);
}

// Maps through SeverityOf; any severity other than fatal and error, including values the switch
// does not list, reads as warning.
const char* SeverityName(TXmlErrorType errorKind) {
  switch (SeverityOf(errorKind)) {
  case svFatal:
    return "fatal";
  case svError:
    return "error";
  default:
    return "warning";
  }
}

// Expands the kind's template one character at a time. A placeholder pulls text from the record
// and skips its letter; every other character is copied. The second character is compared only
// after a '%' matches, so a '%' at the very end meets the terminating zero and is copied as is.
NarrowString ErrorMessage(const TDomError& error) {
  const TKindText* text = FindKind(error.ErrorKind());
  if (!text) {
    // Without a template there is nothing to fill, so only the severity shows: an error-severity
    // kind reads "validity error", and a fatal or warning kind reads the generic phrase.
    return SeverityOf(error.ErrorKind()) == svError ? "validity error" : "problem in the document";
  }
  NarrowString message;
  for (const char* p = text->Message; *p; ++p) {
    // %s always inserts the snippet, even an empty one, so a record without a snippet shows '' in
    // a template such as "entity '%s' is not declared".
    if (p[0] == '%' && p[1] == 's') {
      message += Shown(error.Snippet());
      // Skips the placeholder letter; the loop's own increment then moves past it.
      ++p;
    } else if (p[0] == '%' && p[1] == 'S') {
      if (!error.Snippet().empty()) {
        message += " '" + Shown(error.Snippet()) + "'";
      }
      ++p;
    } else if (p[0] == '%' && p[1] == 'C') {
      if (!error.Clue().empty()) {
        message += " (" + Shown(error.Clue(), kLongestClue) + ")";
      }
      ++p;
    } else if (p[0] == '%' && p[1] == 'c') {
      message += Shown(error.Clue());
      ++p;
    } else {
      message += *p;
    }
  }
  return message;
}

} // namespace velmora
