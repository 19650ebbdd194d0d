/*
 * Sits between the reader's well-formedness test and the builder, and turns the signal stream into
 * what the XPath document holds. ProcessSignal passes plain content on a short path until an
 * element may declare namespaces or a doctype has been read. Everything else goes to
 * ProcessSignalFully, which holds an element back until its attributes are in so that its prefix
 * mappings go before its start, and to ProcessOtherSignal for document start and end, the doctype
 * and entity references. A doctype fills the DTD model of TExpansion, which then types and
 * normalizes attribute values and supplies replacement texts; Expand turns references into signals
 * that are replayed through ProcessSignal. Fatal problems set FFailed, and the read fails on
 * skCompleted.
 */
#include "docservice/direct_load_handler.h"

#include "dom/xml_rules.h"
#include "runtime/streams.h"
#include "xml/canonical/xml_escape.h"
#include "xml/codecs/utf_codecs.h"
#include "xml/dtd/dtd_model_parser.h"
#include "xml/input/input_sources.h"
#include "xml/input/resource_resolvers.h"
#include "xml/parser/dom_reader.h"
#include "xml/reader/doc_reader.h"
#include "xml/signals/wf_test_handler.h"

namespace velmora {

namespace {

// Whether expanding the value could change it: only references, the white space that
// becomes a space, and what is written out escaped.
bool NeedsExpansion(std::u16string_view value) {
  // One hit decides: x="1" returns false and passes as it stands, while a value holding an
  // ampersand, a tab or a double quote makes the caller normalize it.
  for (const char16_t c : value) {
    switch (c) {
    case u'&':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'"':
    case u'<':
      return true;
    default:
      break;
    }
  }
  return false;
}

// Why an external entity was not read.
constexpr std::u16string_view kExternalEntitiesNotRead = u"reading external entities is off";
constexpr std::u16string_view kNoResolverReason = u"no resource resolver";

// The signals that stand for a node of the document: each earns the expansion an allowance.
bool MakesNode(TXmlSignalKind kind) {
  // Only these kinds count toward GrantNode and the node charge in Expand; end elements,
  // attributes and prefix mappings earn nothing.
  switch (kind) {
  case skStartElement:
  case skPCData:
  case skCData:
  case skComment:
  case skProcessingInstruction:
  case skEntityRef:
    return true;
  default:
    return false;
  }
}

} // namespace

// The declarations of the document being read, and the facts of its type declaration that
// the rules for standalone documents look at.
class TXmlDirectLoadHandler::TExpansion final : public TDtdEntityExpansion {
public:
  TExpansion(TDomImplementation* implementation, uint8_t standalone)
      : FImplementation(implementation), FStandalone(standalone) {}

  bool StandaloneRulesApply() const override {
    // Before any doctype the rules hold; with an external identifier they hold only for standalone
    // yes; with only an internal subset they hold unless it references parameter entities.
    if (!FDoctypeRead) {
      return true;
    }
    if (FHasExternalId) {
      return FStandalone == sdYes;
    }
    return !FModel.HasIntSubsetPERefs();
  }

  // The declarations are read: from here on, one budget serves the whole document.
  void DoctypeRead(bool hasExternalId) {
    FDoctypeRead = true;
    FHasExternalId = hasExternalId;
    // The budget scope starts only here, so GrantNode does nothing for nodes read before the
    // declaration.
    FScope.emplace(*this);
  }
  bool DoctypeWasRead() const { return FDoctypeRead; }
  void GrantNode() {
    if (FScope) {
      Budget()->GrantNode();
    }
  }
  using TDtdEntityExpansion::Charge;
  using TDtdEntityExpansion::LimitReached;

protected:
  TDomImplementation* Implementation() const override { return FImplementation; }

private:
  TDomImplementation* FImplementation;
  uint8_t FStandalone;
  bool FDoctypeRead = false;
  bool FHasExternalId = false;
  std::optional<TBudgetScope> FScope;
};

// Keeps the content signals of a replacement text.
class TXmlDirectLoadHandler::TRecorder final : public TXmlCustomHandler {
public:
  TRecorder(TComponent* owner, TXmlCustomReader* origin)
      : TXmlCustomHandler(owner), FOrigin(origin) {}
  const char* ClassName() const override { return "TXmlDirectLoadHandler.TRecorder"; }

  void SetTarget(TSignals* target) { FTarget = target; }
  void ProcessSignal(TXmlSignal& signal) override {
    switch (signal.Kind()) {
    case skStartDocumentFragment:
    case skCompleted:
    case skAborted:
      return;
    case skDoctype:
      // No content holds one: the replacement text is malformed.
      throw EParserException(dom_messages::kParserError);
    default:
      // FTarget must have been set before the parse; ReadReplacementText sets it before each one,
      // and each signal is cloned against the text reader before it is stored.
      FTarget->push_back(signal.CloneSignal(FOrigin));
    }
  }

private:
  TXmlCustomReader* FOrigin;
  TSignals* FTarget = nullptr;
};

TXmlDirectLoadHandler::TXmlDirectLoadHandler(TComponent* owner, TDomImplementation* implementation)
    : TXmlCustomHandler(owner), FImplementation(implementation) {}

TXmlDirectLoadHandler::~TXmlDirectLoadHandler() = default;

void TXmlDirectLoadHandler::Restart() {
  // Called at each document or fragment start and on abort: a fresh TExpansion takes the current
  // standalone value and limits, so declarations and budgets do not carry over between documents,
  // and all element and prefix bookkeeping is cleared.
  FExpansion = std::make_unique<TExpansion>(FImplementation, FStandalone);
  FExpansion->SetLimits(FLimits);
  FFailed = false;
  FReplacing = nullptr;
  FElementPending = false;
  FAttributesPassing = false;
  FDoctypeRead = false;
  FPrefixText.clear();
  FMappedPrefixes.clear();
  FMappingCounts.clear();
}

void TXmlDirectLoadHandler::PassElementOn(TXmlStartElementSignal& start) {
  // No prefix to map before the start: it goes on at once, and its attributes as they come.
  FMappingCounts.push_back(0);
  FAttributesPassing = true;
  FPassingTagName = start.TagName;
  PassOn(start);
}

void TXmlDirectLoadHandler::ProcessSignal(TXmlSignal& signal) {
  // Every signal of a load comes through here. Without a type declaration most of them pass
  // as they are: this path reads a few fields and needs no frame; the rest is out of line.
  // Each case here does what ProcessSignalFully would do with that signal, only sooner.
  if (!FElementPending && !FDoctypeRead) {
    switch (signal.Kind()) {
    case skPCData:
    case skCData:
    case skComment:
    case skProcessingInstruction:
      FAttributesPassing = false;
      PassOn(signal);
      return;
    case skAttribute:
      if (FAttributesPassing &&
          !NeedsExpansion(static_cast<const TXmlAttributeSignal&>(signal).AttrValue)) {
        PassOn(signal);
        return;
      }
      break;
    case skStartElement: {
      auto& start = static_cast<TXmlStartElementSignal&>(signal);
      if (!start.MayDeclareNamespaces) {
        PassElementOn(start);
        return;
      }
      break;
    }
    case skEndElement:
      // Only a zero count, pushed by PassElementOn, may be popped here; an element that mapped
      // prefixes needs EndElement to send its end mappings.
      if (!FMappingCounts.empty() && FMappingCounts.back() == 0) {
        FMappingCounts.pop_back();
        FAttributesPassing = false;
        PassOn(signal);
        return;
      }
      break;
    default:
      break;
    }
  }
  ProcessSignalFully(signal);
}

void TXmlDirectLoadHandler::ProcessSignalFully(TXmlSignal& signal) {
  const TXmlSignalKind kind = signal.Kind();
  if (kind == skAttribute) {
    auto& attribute = static_cast<TXmlAttributeSignal&>(signal);
    if (FElementPending) {
      AddAttribute(attribute);
    } else if (FAttributesPassing) {
      PassAttribute(attribute);
    } else {
      PassOn(signal);
    }
    return;
  }
  // Any signal other than an attribute ends the run of attributes, so a pending element is sent
  // before the signal that follows it.
  FAttributesPassing = false;
  if (FElementPending) {
    SendPendingElement(signal);
  }
  // Nodes of the document earn the expansion its allowance; nodes it made itself do not.
  if (FExpansion && !FReplacing && MakesNode(kind)) {
    FExpansion->GrantNode();
  }
  switch (kind) {
  case skStartElement:
    StartElement(static_cast<TXmlStartElementSignal&>(signal));
    return;
  case skEndElement:
    EndElement(signal);
    return;
  case skPCData:
  case skCData:
  case skComment:
  case skProcessingInstruction:
    PassOn(signal);
    return;
  default:
    ProcessOtherSignal(signal);
    return;
  }
}

void TXmlDirectLoadHandler::ProcessOtherSignal(TXmlSignal& signal) {
  switch (signal.Kind()) {
  case skStartDocument: {
    const auto& start = static_cast<const TXmlStartDocumentSignal&>(signal);
    // FStandalone and FDocumentUri must be set before Restart, since the new TExpansion and later
    // ReadDoctype read them.
    FStandalone = start.DeclaredStandalone;
    FDocumentUri = start.SourceUri();
    Restart();
    PassOn(signal);
    return;
  }
  case skStartDocumentFragment:
  case skAborted:
    Restart();
    PassOn(signal);
    return;
  case skCompleted:
    // The expansion goes first, so its budget scope ends even when the read then fails.
    FExpansion.reset();
    if (FFailed) {
      throw EParserException(dom_messages::kParserError);
    }
    PassOn(signal);
    return;
  case skDoctype:
    ReadDoctype(static_cast<const TXmlDoctypeSignal&>(signal));
    PassOn(signal);
    return;
  case skEntityRef:
    ReplaceReference(static_cast<const TXmlEntityRefSignal&>(signal));
    return;
  default:
    PassOn(signal);
    return;
  }
}

void TXmlDirectLoadHandler::Report(TXmlErrorType kind, std::u16string_view snippet,
                                   const TXmlSignal& at, std::u16string_view clue) {
  // Content of an entity is reported where the reference to it stands.
  const TXmlSignal& place = FReplacing ? *FReplacing : at;
  // A recursion is shown with the expansion's own clue instead of the caller's.
  const WideString shownClue =
      kind == ekRecursiveEntity ? WideString(FExpansion->FailureClue()) : WideString(clue);
  ReportError(place.Origin(), {kind, &place, shownClue, snippet});
  // A problem that is not fatal leaves FFailed as it was; once set, it stays set until Restart.
  FFailed = FFailed || SeverityOf(kind) == svFatal;
}

void TXmlDirectLoadHandler::ReadDoctype(const TXmlDoctypeSignal& signal) {
  if (!FExpansion || FExpansion->DoctypeWasRead()) {
    return; // a second declaration was reported by the test before
  }
  TDtdToDtdModelParser::TDocTypeFacts facts;
  facts.InternalSubset = signal.InternalSubset;
  facts.SubsetStart = {signal.SubsetLine, signal.SubsetColumn, signal.SubsetChar,
                       signal.SubsetByte};
  facts.PublicId = signal.PublicId;
  facts.SystemId = signal.SystemId;
  facts.Standalone = static_cast<TDomStandalone>(FStandalone);
  facts.DocumentUri = FDocumentUri;
  facts.Place = &signal;
  TOwned<TDtdToDtdModelParser> parser(new TDtdToDtdModelParser);
  parser->SetDOMImpl(FImplementation);
  parser->SetBufferSize(4096);
  parser->SetLimits(FLimits);
  // The DTD parser fills FExpansion's model directly, and FReadExternal tells it whether the
  // external subset is read.
  parser->SetDtdModel(&FExpansion->DtdModel());
  parser->ParseDocTypeDecl(facts, FReadExternal);
  // An aborted model stops the load at once instead of being reported and read past.
  if (FExpansion->DtdModel().PrepStatus() == psAborted) {
    throw EParserException("Non-wellformed DTD.");
  }
  // Either identifier counts as an external one for the standalone rules.
  FExpansion->DoctypeRead(!facts.SystemId.empty() || !facts.PublicId.empty());
  // From here the fast path in ProcessSignal is off for the rest of the document.
  FDoctypeRead = true;
  // A default that cannot be normalized is reported with the declaration.
  FExpansion->CheckDefaultValues([&](TXmlErrorType kind, TDtdAttributeDecl*,
                                     std::u16string_view part) {
    Report(kind, part, signal);
    return true;
  });
}

void TXmlDirectLoadHandler::StartElement(TXmlStartElementSignal& signal) {
  if (!signal.MayDeclareNamespaces) {
    PassElementOn(signal);
    return;
  }
  // The element is held back: its tag name and then its attributes are appended to FPendingText,
  // and its start is sent only when the next signal that is not an attribute arrives.
  FElementPending = true;
  FPendingText.assign(signal.TagName);
  FTagNameLength = signal.TagName.size();
  FPendingAttributes.clear();
}

std::u16string_view TXmlDirectLoadHandler::KeptValue(const TXmlAttributeSignal& signal,
                                                     std::u16string_view tagName,
                                                     uint8_t& type) {
  const std::u16string_view value = signal.AttrValue;
  // Without a doctype every attribute is CDATA, so a value with none of NeedsExpansion's
  // characters comes back as the signal's own view.
  type = static_cast<uint8_t>(FExpansion->DoctypeWasRead()
                                  ? FExpansion->AttributeType(tagName, signal.AttrName)
                                  : atCData);
  if (type == atCData && !NeedsExpansion(value)) {
    return value;
  }
  TXmlErrorType kind = ekNone;
  // Otherwise the value is normalized by its declared type and escaped as an attribute literal
  // into FKeptValue, which the next call overwrites.
  FExpansion->NormalizeAttributeValue(value, static_cast<TDtdAttrType>(type), kind, FExpanded);
  // On a failure worse than a warning the problem is reported and the value is kept as it stands.
  if (!IsWarningKind(kind)) {
    Report(kind, FExpansion->FailedPart(value), signal);
    return value; // as it stands
  }
  FKeptValue = Escaped(FExpanded, esAttributeLiteral);
  return FKeptValue;
}

void TXmlDirectLoadHandler::AddAttribute(const TXmlAttributeSignal& signal) {
  TPendingAttribute attribute;
  // Offsets are stored instead of views because FPendingText may reallocate as texts are appended;
  // e.g. tag a with x="1" gives NameStart 1, NameLength 1, ValueStart 2, ValueLength 1.
  attribute.NameStart = FPendingText.size();
  attribute.NameLength = signal.AttrName.size();
  FPendingText.append(signal.AttrName);
  attribute.ValueStart = FPendingText.size();
  FPendingText.append(KeptValue(signal, Text(0, FTagNameLength), attribute.Type));
  attribute.ValueLength = FPendingText.size() - attribute.ValueStart;
  FPendingAttributes.push_back(attribute);
}

void TXmlDirectLoadHandler::PassAttribute(TXmlAttributeSignal& signal) {
  uint8_t type;
  const std::u16string_view value = KeptValue(signal, FPassingTagName, type);
  // The signal passes unchanged only when neither type nor value changed; equal data pointers show
  // that KeptValue returned the signal's own text.
  if (type == signal.AttrType && value.data() == signal.AttrValue.data()) {
    PassOn(signal);
    return;
  }
  TXmlAttributeSignal kept(signal.Origin(), &signal);
  kept.AttrType = type;
  kept.AttrName = signal.AttrName;
  kept.AttrValue = value;
  PassOn(kept);
}

void TXmlDirectLoadHandler::SendPendingElement(TXmlSignal& next) {
  FElementPending = false;
  uint32_t mapped = 0;
  // Each namespace declaration among the attributes sends a start prefix mapping and records its
  // prefix; the count pushed next tells EndElement how many to unmap. The start and all
  // attributes, declarations included, follow, built on the origin of the signal that ended the
  // element's attributes.
  for (const TPendingAttribute& attribute : FPendingAttributes) {
    std::u16string_view prefix;
    if (!DeclaredPrefix(Text(attribute.NameStart, attribute.NameLength), prefix)) {
      continue;
    }
    TXmlStartPrefixMappingSignal mapping(next.Origin(), &next);
    mapping.MappedPrefix = prefix;
    mapping.MappedUri = Text(attribute.ValueStart, attribute.ValueLength);
    PassOn(mapping);
    FMappedPrefixes.push_back({FPrefixText.size(), prefix.size()});
    FPrefixText.append(prefix);
    ++mapped;
  }
  FMappingCounts.push_back(mapped);
  TXmlStartElementSignal start(next.Origin(), &next);
  start.TagName = Text(0, FTagNameLength);
  PassOn(start);
  for (const TPendingAttribute& attribute : FPendingAttributes) {
    TXmlAttributeSignal signal(next.Origin(), &next);
    signal.AttrType = attribute.Type;
    signal.AttrName = Text(attribute.NameStart, attribute.NameLength);
    signal.AttrValue = Text(attribute.ValueStart, attribute.ValueLength);
    PassOn(signal);
  }
}

void TXmlDirectLoadHandler::EndElement(TXmlSignal& signal) {
  PassOn(signal);
  if (FMappingCounts.empty()) {
    return;
  }
  // Mappings end after the element itself, innermost first, and the prefix text is cut back to
  // where each began; e.g. an element that mapped a and then b ends b, then a.
  for (uint32_t count = FMappingCounts.back(); count > 0; --count) {
    const TMappedPrefix prefix = FMappedPrefixes.back();
    TXmlEndPrefixMappingSignal mapping(signal.Origin(), &signal);
    mapping.MappedPrefix = std::u16string_view(FPrefixText).substr(prefix.Start, prefix.Length);
    PassOn(mapping);
    FMappedPrefixes.pop_back();
    FPrefixText.resize(prefix.Start);
  }
  FMappingCounts.pop_back();
}

void TXmlDirectLoadHandler::ReplaceReference(const TXmlEntityRefSignal& signal) {
  const std::u16string_view name = signal.RefName;
  if (predefinedEntityChar(name) != 0) {
    PassOn(const_cast<TXmlEntityRefSignal&>(signal)); // the builder writes the character
    return;
  }
  TSignals content;
  const TXmlErrorType kind = Expand(name, content);
  if (kind == ekResourceNotFound) {
    // The entity not read may be one that name's content refers to.
    Report(kind, FNotReadName, signal, FNotReadReason);
    FFailed = FFailed || FRefusesUnreplaced;
    return;
  }
  if (!IsWarningKind(kind)) {
    Report(kind, name, signal);
    // Whatever the decision, a tree would miss the entity's content, and it cannot hold the
    // reference instead: the read fails once the rest is read.
    FFailed = FFailed || FRefusesUnreplaced;
    return;
  }
  // Only the outermost reference is kept, so problems anywhere in nested content point at the
  // reference in the document; it is restored even when replay throws.
  const TXmlSignal* outer = FReplacing;
  if (!outer) {
    FReplacing = &signal;
  }
  try {
    for (const std::unique_ptr<TXmlSignal>& item : content) {
      // Replayed content goes through ProcessSignal like signals that were read, so its elements
      // and attributes get the same handling.
      ProcessSignal(*item);
    }
  } catch (...) {
    FReplacing = outer;
    throw;
  }
  FReplacing = outer;
}

TXmlErrorType TXmlDirectLoadHandler::Expand(std::u16string_view name, TSignals& content) {
  // The replacement texts being read out, innermost last.
  struct TOpen {
    TSignals Signals;
    size_t Next = 0;
    size_t Depth = 0;
  };
  // Frames stand in for recursion: each holds one replacement text's signals and the index of the
  // next, a reference that is not predefined pushes its entity one level deeper, and other signals
  // move into content in order. For x with text a&y;b and y with text c, content becomes a, c, b.
  std::vector<TOpen> open;
  TXmlErrorType result = ekNone;
  const auto fill = [&](std::u16string_view entity, size_t depth) {
    // Depth is 0 at the referenced entity, so with MaxEntityDepth 2 three nested entities pass and
    // a fourth fails.
    if (depth > Limits().MaxEntityDepth) {
      result = FExpansion->LimitReached();
      return false;
    }
    TOpen frame;
    frame.Depth = depth;
    const TXmlErrorType kind = ReadReplacementText(entity, frame.Signals);
    // A failure is stored and ends the fill; a warning is kept only when nothing was stored yet.
    if (!IsWarningKind(kind) || result == ekNone) {
      result = kind;
    }
    if (!IsWarningKind(kind)) {
      return false;
    }
    size_t nodes = 0;
    for (const std::unique_ptr<TXmlSignal>& signal : frame.Signals) {
      nodes += MakesNode(signal->Kind()) ? 1 : 0;
    }
    // The nodes of this text are charged here; its length was charged in ReadReplacementText.
    if (!FExpansion->Charge(0, nodes)) {
      result = FExpansion->LimitReached();
      return false;
    }
    open.push_back(std::move(frame));
    return true;
  };
  if (!fill(name, 0)) {
    return result;
  }
  while (!open.empty()) {
    TOpen& top = open.back();
    if (top.Next == top.Signals.size()) {
      open.pop_back();
      continue;
    }
    std::unique_ptr<TXmlSignal>& signal = top.Signals[top.Next++];
    if (signal->Kind() == skEntityRef) {
      // The name lies in the signal, which its frame keeps while the inner one is read.
      const std::u16string_view inner = static_cast<TXmlEntityRefSignal&>(*signal).RefName;
      if (predefinedEntityChar(inner) == 0) {
        if (!fill(inner, top.Depth + 1)) {
          // A failure deeper down clears what was collected, so the caller gets no partial
          // content.
          content.clear();
          return result;
        }
        continue;
      }
    }
    content.push_back(std::move(signal));
  }
  return result;
}

TXmlErrorType TXmlDirectLoadHandler::NotRead(std::u16string_view name, std::u16string_view reason) {
  FNotReadName = WideString(name);
  FNotReadReason = WideString(reason);
  return ekResourceNotFound;
}

TXmlErrorType TXmlDirectLoadHandler::ReadReplacementText(std::u16string_view name,
                                                         TSignals& content) {
  // Unless asked, nothing external is read: a tree would miss the content of an external
  // parsed entity.
  const TDtdEntityDecl* decl = FExpansion->DtdModel().FindEntityDecl(name);
  if (!FReadExternal && decl && decl->IsExternal() && decl->IsParsed() && !decl->Resolved()) {
    // Without refusal, an unread external entity yields ekNone and no signals, so the reference is
    // dropped without a report.
    return FRefusesUnreplaced ? NotRead(name, kExternalEntitiesNotRead) : ekNone;
  }
  WideString text;
  uint64_t key = 0;
  bool isExternal = false;
  const TXmlErrorType kind = FExpansion->GetReplacementText(name, text, key, isExternal);
  if (kind == ekResourceNotFound) {
    // The resolver's reason, or a fixed one when there is no resolver, is kept for the report that
    // ReplaceReference makes.
    const TCustomResourceResolver* resolver =
        FImplementation ? FImplementation->ResourceResolver() : nullptr;
    return NotRead(name, resolver ? std::u16string_view(resolver->FailureReason())
                                  : kNoResolverReason);
  }
  if (!IsWarningKind(kind)) {
    return kind;
  }
  // Each text costs its length and one node against the budget.
  if (!FExpansion->Charge(text.size(), 1)) {
    return FExpansion->LimitReached();
  }
  // Text that IsPlainReplacementText accepts becomes one PCDATA signal, or none when it is empty,
  // without starting the fragment reader.
  if (IsPlainReplacementText(text)) {
    if (!text.empty()) {
      TXmlPCDATASignal signal(FTextReader, nullptr);
      signal.Text = text;
      content.push_back(signal.CloneSignal(FTextReader));
    }
    return kind;
  }
  // The chain of reader, test and recorder is built on first need and reused for later texts.
  if (!FTextReader) {
    FTextReader = new TXmlStandardDocReader(this);
    FTextTest = new TXmlWFTestHandler(this);
    FRecorder = new TRecorder(this, FTextReader);
    FTextReader->SetNextHandler(FTextTest);
    FTextTest->SetNextHandler(FRecorder);
  }
  FTextReader->SetDOMImpl(FImplementation);
  FRecorder->SetTarget(&content);
  // The text is handed over as its UTF-16 code units, two bytes each, read back through the
  // UTF-16LE codec given to the input source.
  TMemoryStream stream(text.data(), static_cast<int64_t>(text.size() * sizeof(char16_t)));
  // The text of an external entity is read as its own file, whose problems name it.
  const WideString sourceUri = isExternal && decl ? decl->ResolvedSystemId() : WideString();
  TXmlSimpleInputSource source(&stream, WideString(), sourceUri, 4096, TUTF16LECodec::ClassRef(),
                               0, 0, 0, 0, 1, bdNone);
  // A fragment that fails to parse yields ekMalformedReplacementText, with nothing kept.
  if (!FTextReader->ParseFragment(&source)) {
    content.clear();
    return ekMalformedReplacementText;
  }
  return kind;
}

} // namespace velmora
