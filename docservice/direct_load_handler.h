#pragma once
// The handler between the well-formedness test and the builder of a load, which reads a
// document straight into its XPath document. It makes the reader's signals what the XPath
// document holds: an element's own namespace declarations map their prefixes before its
// start and unmap them after its end; a document type declaration is read into a DTD model,
// by which attribute values are normalized as literals of their declared type and typed
// for the ID list, and each reference to a declared entity is replaced by the content of
// its replacement text, references in it included. Problems of the expansion are reported
// where they stand, through the reader of the signal; one that stops reading raises
// EParserException.

#include <memory>
#include <optional>
#include <vector>

#include "xml/dtd/dtd_entity_expansion.h"
#include "xml/signals/handlers.h"

namespace velmora {

class TXmlStandardDocReader;
class TXmlWFTestHandler;

class TXmlDirectLoadHandler final : public TXmlCustomHandler {
public:
  // implementation: hears of problems (and would load external entities).
  TXmlDirectLoadHandler(TComponent* owner, TDomImplementation* implementation);
  ~TXmlDirectLoadHandler() override;
  const char* ClassName() const override { return "TXmlDirectLoadHandler"; }

  void ProcessSignal(TXmlSignal& signal) override;

  // Whether the external subset and external entities are read (through the implementation's
  // resolver); false at first.
  void SetReadExternal(bool read) { FReadExternal = read; }
  // Whether a reference that cannot be replaced fails the read, as for a tree that cannot
  // hold the reference instead (so also one to an external entity that is not read, which
  // is reported by name as not read); true at first. Without, such a reference is reported
  // (an unread external one not even that) and reading goes on.
  void SetRefusesUnreplacedReferences(bool refuses) { FRefusesUnreplaced = refuses; }
  // What the expansion of the document's entities and the reading of its subsets may take.
  const TXmlLimits& Limits() const { return FLimits; }
  void SetLimits(const TXmlLimits& limits) { FLimits = limits; }

private:
  class TExpansion;
  class TRecorder;
  using TSignals = std::vector<std::unique_ptr<TXmlSignal>>;

  struct TPendingAttribute {
    size_t NameStart, NameLength, ValueStart, ValueLength;
    uint8_t Type;
  };
  struct TMappedPrefix {
    size_t Start, Length;
  };

  void Restart();
  // Every signal that does not pass as it is.
  [[gnu::noinline]] void ProcessSignalFully(TXmlSignal& signal);
  // The signals that come once a document or seldom: its start and end, its type
  // declaration, references.
  [[gnu::noinline]] void ProcessOtherSignal(TXmlSignal& signal);
  void ReadDoctype(const TXmlDoctypeSignal& signal);
  void StartElement(TXmlStartElementSignal& signal);
  // An element whose tag declares no namespace: passed on at once.
  void PassElementOn(TXmlStartElementSignal& start);
  // The attribute's value as the document keeps it, a literal that normalizes to itself;
  // its declared type in type. A view of the signal's value or of FKeptValue.
  std::u16string_view KeptValue(const TXmlAttributeSignal& signal, std::u16string_view tagName,
                                uint8_t& type);
  // An attribute of the pending element, kept until the element is sent.
  void AddAttribute(const TXmlAttributeSignal& signal);
  // An attribute of an element sent at once, passed on as it comes.
  void PassAttribute(TXmlAttributeSignal& signal);
  // Sends the waiting element: its prefix mappings, its start, its attributes.
  [[gnu::noinline]] void SendPendingElement(TXmlSignal& next);
  void EndElement(TXmlSignal& signal);
  // The content of the reference in its place, or nothing when it cannot be expanded.
  void ReplaceReference(const TXmlEntityRefSignal& signal);
  // The content of the entity, with the references in it replaced by theirs, as signals;
  // the kind of the first failure, or none (or a warning).
  TXmlErrorType Expand(std::u16string_view name, TSignals& content);
  // The content of one entity's replacement text, references in it left as they are.
  TXmlErrorType ReadReplacementText(std::u16string_view name, TSignals& content);
  // Delivers a problem of the expansion found at signal; a decision to stop raises
  // EParserException.
  void Report(TXmlErrorType kind, std::u16string_view snippet, const TXmlSignal& at,
              std::u16string_view clue = std::u16string_view());
  // ekResourceNotFound, the external entity name and why it was not read kept for the report.
  TXmlErrorType NotRead(std::u16string_view name, std::u16string_view reason);
  std::u16string_view Text(size_t start, size_t length) const {
    return std::u16string_view(FPendingText).substr(start, length);
  }

  TDomImplementation* FImplementation;
  std::unique_ptr<TExpansion> FExpansion; // the document's declarations, once read
  TXmlLimits FLimits;
  // What reads replacement texts: a reader, a test of their well-formedness, a recorder.
  TXmlStandardDocReader* FTextReader = nullptr;
  TXmlWFTestHandler* FTextTest = nullptr;
  TRecorder* FRecorder = nullptr;
  bool FReadExternal = false;
  bool FRefusesUnreplaced = true;
  // The external entity that was not read last, and why.
  WideString FNotReadName;
  WideString FNotReadReason;
  // A problem was fatal but reading went on: the read fails at the end.
  bool FFailed = false;
  // The reference whose content is being replayed, outermost.
  const TXmlSignal* FReplacing = nullptr;
  uint8_t FStandalone = 2;
  WideString FDocumentUri;

  // The element whose start was read but not yet sent, with its attributes; their texts
  // lie back to back in FPendingText.
  bool FElementPending = false;
  size_t FTagNameLength = 0;
  WideString FPendingText;
  std::vector<TPendingAttribute> FPendingAttributes;
  WideString FExpanded;  // a value being normalized
  WideString FKeptValue; // and as it is kept
  // The attributes that come belong to an element passed on at once, named so (a view of
  // its signal, which stands until they have come).
  bool FAttributesPassing = false;
  // FExpansion->DoctypeWasRead(), kept here for the path of every signal, which then follows
  // no pointer (1.5% of a conversion).
  bool FDoctypeRead = false;
  std::u16string_view FPassingTagName;
  // The prefixes mapped by the open elements, innermost last, and how many each mapped.
  WideString FPrefixText;
  std::vector<TMappedPrefix> FMappedPrefixes;
  std::vector<uint32_t> FMappingCounts;
};

} // namespace velmora
