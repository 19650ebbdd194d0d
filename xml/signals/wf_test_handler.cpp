/*
 * Routes each signal by mode. While idle, a start signal chooses the mode, and the start signal is
 * then tested and passed on. In document and fragment modes, ProcessContent checks the rules that
 * span several signals, using the open element and prefix stacks, the root state and the doctype
 * flag. In the two DTD modes each signal only has to be allowed in a DTD and pass its own test. A
 * signal that fails goes to Refuse and is never passed on; skCompleted always ends the mode.
 */
#include "xml/signals/wf_test_handler.h"

#include "dom/dom_exceptions.h"
#include "dom/xml_rules.h"

namespace velmora {

namespace {

// True for empty text as well, so an empty PCDATA signal outside the root passes.
bool IsWhiteSpaceText(std::u16string_view text) {
  for (char16_t c : text) {
    if (!isWhiteSpaceChar(c)) {
      return false;
    }
  }
  return true;
}

// Without a document type declaration only the predefined entities are declared. The
// value has passed its own test, so every reference in it ends with ";".
void TestReferencesPredefined(std::u16string_view value, TSignalFault& fault) {
  // Each "&" is paired with the next ";". For "a&lt;b&foo;", "lt" is predefined and passes, while
  // "foo" sets the snippet "&foo;". Character references ("&#") are skipped, and only the first
  // undeclared name is reported.
  for (size_t i = value.find(u'&'); i != std::u16string_view::npos; i = value.find(u'&', i + 1)) {
    const size_t end = value.find(u';', i + 1);
    if (end == std::u16string_view::npos || value[i + 1] == u'#') {
      continue;
    }
    if (predefinedEntityChar(value.substr(i + 1, end - i - 1)) == 0) {
      fault.Set(ekUndeclaredEntityWf, value.substr(i, end + 1 - i));
      return;
    }
  }
}

} // namespace

void TXmlWFTestHandler::RaiseInternal() {
  throw EParserException("Internal Parser Exception");
}

// FPredefinedEntitiesOnly is a setting, not reading state, so it survives a reset.
void TXmlWFTestHandler::Reset() {
  FMode = wfIdle;
  FDoctypeSeen = false;
  FDroppingAttributes = false;
  FRootState = 0;
  FOpenPrefixes.Clear();
  FOpenElements.Clear();
}

void TXmlWFTestHandler::Start(TXmlWFMode mode) {
  Reset();
  FMode = mode;
}

// A DTD start sets only the mode and leaves the element state alone. Any kind other than a start
// or skAborted means the sender broke the order.
void TXmlWFTestHandler::ProcessIdle(const TXmlSignal& signal) {
  switch (signal.Kind()) {
  case skStartDocument:
    Start(wfDocument);
    return;
  case skStartDocumentFragment:
    Start(wfFragment);
    return;
  case skStartExtDtd:
    FMode = wfExternalDtd;
    return;
  case skStartIntDtd:
    FMode = wfInternalDtd;
    return;
  case skAborted:
    Reset();
    return;
  default:
    RaiseInternal();
  }
}

// Only a refused start tag turns dropping on. Any later non-attribute signal turns it off, so the
// refused tag's attribute signals vanish with it.
void TXmlWFTestHandler::Refuse(TXmlSignal& signal, const TSignalFault& fault) {
  FDroppingAttributes = signal.Kind() == skStartElement;
  ReportError(signal.Origin(), {fault.Kind, &signal, fault.Clue, fault.Snippet});
}

// The signal's own rules, then: passed on, or reported and dropped.
void TXmlWFTestHandler::TestAndPass(TXmlSignal& signal) {
  TSignalFault fault;
  signal.TestWellformedness(fault);
  if (fault.Kind != ekNone) {
    Refuse(signal, fault);
    return;
  }
  PassOn(signal);
}

// Each rule of the document and fragment modes with the state change of a signal that
// passes it.
void TXmlWFTestHandler::ProcessContent(TXmlSignal& signal) {
  // In fragment mode the root-state rules are skipped: top-level text and several top elements are
  // allowed.
  const bool document = FMode == wfDocument;
  TSignalFault fault;
  switch (signal.Kind()) {
  case skAttribute:
    // An attribute of a refused start tag is dropped without a report.
    if (FDroppingAttributes) {
      return;
    }
    signal.TestWellformedness(fault);
    if (fault.Kind == ekNone && document && FPredefinedEntitiesOnly && !FDoctypeSeen) {
      TestReferencesPredefined(static_cast<TXmlAttributeSignal&>(signal).AttrValue, fault);
    }
    if (fault.Kind != ekNone) {
      Refuse(signal, fault);
      return;
    }
    PassOn(signal);
    return;
  case skPCData: {
    FDroppingAttributes = false;
    const auto& text = static_cast<TXmlPCDATASignal&>(signal);
    // Whitespace may stand outside the root, but a character reference is refused there even if it
    // yields whitespace; its snippet is "&#".
    if (document && FRootState != 1 && (text.IsCharRef || !IsWhiteSpaceText(text.Text))) {
      fault.Set(ekContentOutsideRoot, text.IsCharRef ? u"&#" : text.Text);
      Refuse(signal, fault);
      return;
    }
    TestAndPass(signal);
    return;
  }
  case skStartElement: {
    FDroppingAttributes = false;
    const std::u16string_view name = static_cast<TXmlStartElementSignal&>(signal).TagName;
    // A second root is reported instead of running the tag's own test.
    if (document && FRootState == 2) {
      fault.Set(ekSecondRootElement, name);
    } else {
      signal.TestWellformedness(fault);
    }
    if (fault.Kind != ekNone) {
      Refuse(signal, fault);
      return;
    }
    // Set on every start that passes; only an empty stack at an end tag moves it to 2.
    FRootState = 1;
    FOpenElements.Push(name);
    PassOn(signal);
    return;
  }
  case skEndElement: {
    FDroppingAttributes = false;
    const std::u16string_view name = static_cast<TXmlEndElementSignal&>(signal).TagName;
    // A name equal to the open element's passed its test with the start tag.
    if (FOpenElements.Empty() || FOpenElements.Top() != name) {
      fault.Set(ekEndTagMismatch, name);
      Refuse(signal, fault);
      return;
    }
    // Closing the last open element ends the root, so later content in a document is outside the
    // root.
    FOpenElements.Pop();
    if (FOpenElements.Empty()) {
      FRootState = 2;
    }
    PassOn(signal);
    return;
  }
  case skCData:
    FDroppingAttributes = false;
    if (document && FRootState != 1) {
      fault.Set(ekContentOutsideRoot, static_cast<TXmlCDATASignal&>(signal).Text);
      Refuse(signal, fault);
      return;
    }
    TestAndPass(signal);
    return;
  case skEntityRef: {
    FDroppingAttributes = false;
    const std::u16string_view name = static_cast<TXmlEntityRefSignal&>(signal).RefName;
    // The snippet is built in FComposed because the fault only holds views; for RefName "foo" it
    // reads "&foo;" and stays valid until ReportError returns.
    if (document && FRootState != 1) {
      FComposed.assign(1, u'&');
      FComposed.append(name);
      FComposed.push_back(u';');
      fault.Set(ekContentOutsideRoot, FComposed);
      Refuse(signal, fault);
      return;
    }
    signal.TestWellformedness(fault);
    if (fault.Kind == ekNone && document && FPredefinedEntitiesOnly && !FDoctypeSeen &&
        predefinedEntityChar(name) == 0) {
      fault.Set(ekUndeclaredEntityWf, name);
    }
    if (fault.Kind != ekNone) {
      Refuse(signal, fault);
      return;
    }
    PassOn(signal);
    return;
  }
  case skDoctype: {
    FDroppingAttributes = false;
    const std::u16string_view name = static_cast<TXmlDoctypeSignal&>(signal).DeclName;
    // The flag is set even when the doctype is refused as coming after the root, so a further
    // doctype reports ekSecondDoctype.
    if (FDoctypeSeen) {
      fault.Set(ekSecondDoctype, name);
    } else {
      FDoctypeSeen = true;
      if (FRootState != 0) {
        fault.Set(ekDoctypeAfterRoot, name);
      }
    }
    if (fault.Kind != ekNone) {
      Refuse(signal, fault);
      return;
    }
    TestAndPass(signal);
    return;
  }
  case skStartPrefixMapping:
    FDroppingAttributes = false;
    signal.TestWellformedness(fault);
    if (fault.Kind != ekNone) {
      Refuse(signal, fault);
      return;
    }
    FOpenPrefixes.Push(static_cast<TXmlStartPrefixMappingSignal&>(signal).MappedPrefix);
    PassOn(signal);
    return;
  case skEndPrefixMapping: {
    FDroppingAttributes = false;
    const std::u16string_view prefix =
        static_cast<TXmlEndPrefixMappingSignal&>(signal).MappedPrefix;
    // Prefix mappings must end in reverse order of their starts, like elements.
    if (FOpenPrefixes.Empty() || FOpenPrefixes.Top() != prefix) {
      fault.Set(ekPrefixMappingMismatch, prefix);
    } else {
      signal.TestWellformedness(fault);
    }
    if (fault.Kind != ekNone) {
      Refuse(signal, fault);
      return;
    }
    FOpenPrefixes.Pop();
    PassOn(signal);
    return;
  }
  case skCompleted:
    // A missing root is checked only in a document. Unclosed elements are checked in both modes,
    // with the innermost open name as the clue.
    if (FRootState == 0 && document) {
      fault.Set(ekMissingRootElement);
    } else if (!FOpenElements.Empty()) {
      fault.Set(ekUnclosedRootElement, {}, FOpenElements.Top());
    }
    Complete(signal, fault);
    return;
  default:
    FDroppingAttributes = false;
    // Comments and processing instructions arrive here; a kind not allowed in a document means the
    // sender broke the order.
    if ((signal.AllowedContexts() & kDocumentContext) == 0) {
      RaiseInternal();
    }
    TestAndPass(signal);
    return;
  }
}

// The end of the input is passed on even after a reported error, so the next handlers can
// finish what they built.
void TXmlWFTestHandler::Complete(TXmlSignal& signal, const TSignalFault& fault) {
  // The mode goes back to idle, so the next signal must start a new document, fragment or DTD.
  if (FMode == wfDocument || FMode == wfFragment) {
    FDoctypeSeen = false;
    FRootState = 0;
  }
  FMode = wfIdle;
  if (fault.Kind != ekNone) {
    ReportError(signal.Origin(), {fault.Kind, &signal, fault.Clue, fault.Snippet});
  }
  PassOn(signal);
}

void TXmlWFTestHandler::ProcessSignal(TXmlSignal& signal) {
  const TXmlSignalKind kind = signal.Kind();
  if (FMode == wfDocument || FMode == wfFragment) {
    // An abort is passed on untested after clearing all state, so the next handlers can discard
    // what they built.
    if (kind == skAborted) {
      Reset();
      PassOn(signal);
      return;
    }
    ProcessContent(signal);
    return;
  }
  // An abort outside content still clears the state and then goes through TestAndPass.
  if (kind == skAborted) {
    Reset();
  } else if (FMode == wfIdle) {
    ProcessIdle(signal);
  } else if ((signal.AllowedContexts() & kDtdContext) == 0) {
    RaiseInternal();
  } else if (kind == skCompleted) {
    Complete(signal, TSignalFault());
    return;
  }
  TestAndPass(signal);
}

} // namespace velmora
