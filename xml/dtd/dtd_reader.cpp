/*
 * Reads one subset at a time through a subset tokenizer and passes its signals down the handler
 * chain. Parse clears the per-subset flags and hooks the tokenizer's callbacks. It then sends the
 * start signal and either reports a failed text declaration or loops over the tokens. It ends with
 * the completed signal, or the aborted one when an exception stops it. SendError tallies fatal and
 * error severities, and it notes when a record's handling stopped reading, so that stop gets no
 * second record. The parameter entities and the ATTLIST element types persist from subset to
 * subset until Reset.
 */
#include "xml/dtd/dtd_reader.h"

#include <new>

#include "dom/dom_exceptions.h"
#include "runtime/exceptions.h"
#include "xml/dtd/dtd_signals.h"
#include "xml/dtd/subset_tokenizer.h"

namespace velmora {

TXmlStandardDtdReader::TXmlStandardDtdReader(TComponent* owner)
    : TXmlCustomReader(owner), FRepository(std::make_unique<TDomPERepository>(this)) {}

TXmlStandardDtdReader::~TXmlStandardDtdReader() = default;

void TXmlStandardDtdReader::SendPEReferenceFound(const TextLocation* location) {
  TXmlPEReferenceFoundSignal signal(this, location);
  Send(signal);
}

void TXmlStandardDtdReader::NoteAttlistDecl(const TextLocation* location,
                                            std::u16string_view elementType) {
  // Only the first ATTLIST for a type is recorded. Because the set outlives each subset, a type
  // given an ATTLIST in the internal subset and again in the external one is also reported, with
  // the type as snippet.
  if (FAttlistElements.find(elementType) == FAttlistElements.end()) {
    FAttlistElements.emplace(elementType);
    return;
  }
  SendError({ekDuplicateAttlist, location, {}, elementType});
}

void TXmlStandardDtdReader::SendAborted(const TextLocation* location) {
  TXmlAbortedSignal signal(this, location);
  Send(signal);
}

void TXmlStandardDtdReader::SendCompleted(const TextLocation* location) {
  TXmlCompletedSignal signal(this, location);
  Send(signal);
}

void TXmlStandardDtdReader::SendStartExtDtd(const TextLocation* location,
                                            std::u16string_view actualEncoding,
                                            std::u16string_view declaredEncoding,
                                            std::u16string_view declaredVersion,
                                            std::u16string_view systemId,
                                            std::u16string_view publicId) {
  TXmlStartExtDtdSignal signal(this, location);
  signal.ActualEncoding = actualEncoding;
  signal.DeclaredEncoding = declaredEncoding;
  signal.DeclaredVersion = declaredVersion;
  signal.SystemId = systemId;
  signal.PublicId = publicId;
  Send(signal);
}

void TXmlStandardDtdReader::SendStartIntDtd(const TextLocation* location,
                                            std::u16string_view systemId,
                                            TDomStandalone standalone) {
  TXmlStartIntDtdSignal signal(this, location);
  signal.SystemId = systemId;
  signal.DeclaredStandalone = standalone;
  Send(signal);
}

void TXmlStandardDtdReader::SendSignalClone(TXmlSignal& signal) {
  Send(signal);
}

void TXmlStandardDtdReader::SendError(const TXmlErrorDetail& detail) {
  const TDomSeverity severity = SeverityOf(detail.Kind);
  // These flags are only ever set here. Parse and Reset clear them.
  FFatalSeen = FFatalSeen || severity == svFatal;
  FErrorSeen = FErrorSeen || severity == svError;
  try {
    TXmlCustomReader::SendError(detail);
  } catch (const EParserException&) {
    // An EParserException out of the handlers means a record's handling chose to stop. It is
    // rethrown so that Parse ends the subset.
    FStoppedByRecord = true;
    throw;
  }
}

void TXmlStandardDtdReader::ReportUnexplainedStop(TXmlCustomSubsetTokenizer& tokenizer,
                                                  const std::exception& failure) {
  // The record that stopped reading already explains the stop.
  if (FStoppedByRecord) {
    return;
  }
  // Whatever ended the subset, the reader's user learns what and where: the declaration
  // being read could not be taken.
  const WideString reason = NarrowToWide(failure.what());
  // Anything thrown while sending is swallowed, because Parse sends the aborted signal next.
  try {
    SendError({tokenizer.MalformedKind(), &tokenizer, reason, {}});
  } catch (const std::exception&) {
    // the subset ends anyway
  }
}

void TXmlStandardDtdReader::Reset() {
  // FStoppedByRecord is not cleared here: each Parse clears it.
  FAttlistElements.clear();
  FRepository->Clear();
  FFatalSeen = false;
  FErrorSeen = false;
}

void TXmlStandardDtdReader::Listen(TXmlCustomSubsetTokenizer& tokenizer) {
  // The tokenizer is local to each parse call, so the reader captured here always outlives it.
  tokenizer.OnPEReferenceFound = [this](const TextLocation& location) {
    SendPEReferenceFound(&location);
  };
  tokenizer.OnAttlistNoted = [this](const TextLocation& location, std::u16string_view elementType) {
    NoteAttlistDecl(&location, elementType);
  };
}

void TXmlStandardDtdReader::ParseTokens(TXmlCustomSubsetTokenizer& tokenizer) {
  // The loop tests the kind left by the previous token. The stEndOfSubset token is still handled
  // before the loop ends.
  while (tokenizer.TokenKind() != stEndOfSubset) {
    tokenizer.NextToken();
    if (tokenizer.ErrorKind() != ekNone) {
      // An error is sent before the token's signal and does not hold that signal back.
      SendError({tokenizer.ErrorKind(), &tokenizer, tokenizer.Clue(), tokenizer.Snippet()});
    }
    switch (tokenizer.TokenKind()) {
    // These kinds are not forwarded. Every other kind forwards the tokenizer's signal when it has
    // one.
    case stCondSectEnd:
    case stEndOfSubset:
    case stWhitespace:
    case stInvalid:
    case stStart:
      break;
    default:
      if (TXmlSignal* signal = tokenizer.Signal()) {
        SendSignalClone(*signal);
      }
      break;
    }
  }
}

template <class TStart>
bool TXmlStandardDtdReader::Parse(TXmlCustomSubsetTokenizer& tokenizer, TStart sendStart,
                                  const TextLocation* declaration) {
  // Cleared per subset, so FatalSeen and ErrorSeen describe only the last subset read.
  FFatalSeen = false;
  FErrorSeen = false;
  FStoppedByRecord = false;
  Listen(tokenizer);
  try {
    sendStart();
    if (tokenizer.ErrorKind() != ekNone) {
      // The subset ended at once: its text declaration is at fault.
      const TextLocation* where = declaration ? declaration : &tokenizer;
      SendError({tokenizer.ErrorKind(), where, tokenizer.Clue(), tokenizer.Snippet()});
    } else {
      ParseTokens(tokenizer);
    }
    SendCompleted(&tokenizer);
  } catch (const std::bad_alloc&) {
    // Memory that ran out is no fault of the document: the caller reports it.
    SendAborted(&tokenizer);
    throw;
  } catch (const std::exception& failure) {
    // Every other exception, including an EParserException rethrown by SendError, ends the subset
    // with false. The record goes before the aborted signal, so handlers learn the cause before
    // the end.
    ReportUnexplainedStop(tokenizer, failure);
    SendAborted(&tokenizer);
    return false;
  }
  // A fatal error that no handler turned into a stop still reads to completion but returns false.
  return !FFatalSeen;
}

bool TXmlStandardDtdReader::ParseExternalSubset(TXmlInputSource* inputSource) {
  if (!inputSource) {
    throw EAccessViolation("Input source not specified.");
  }
  TXmlExtSubsetTokenizer tokenizer(inputSource, FRepository.get(), this);
  const WideString actualEncoding = inputSource->EncodingName();
  const TTextPlace& declaration = inputSource->DeclarationPlace();
  return Parse(
      tokenizer,
      [&] {
        SendStartExtDtd(&tokenizer, actualEncoding, inputSource->DeclaredEncoding(),
                        inputSource->DeclaredVersion(), inputSource->SystemId(),
                        inputSource->PublicId());
      },
      declaration.StartLine() >= 0 ? &declaration : nullptr);
}

bool TXmlStandardDtdReader::ParseInternalSubset(TXmlSimpleInputSource* inputSource,
                                                TDomStandalone standalone, bool readExternal) {
  if (!inputSource) {
    throw EAccessViolation("Input source not specified.");
  }
  TXmlIntSubsetTokenizer tokenizer(inputSource, FRepository.get(), this);
  // Set before reading, so references to external entities are treated accordingly from the first
  // token.
  tokenizer.SetReadExternal(readExternal);
  return Parse(
      tokenizer, [&] { SendStartIntDtd(&tokenizer, inputSource->SystemId(), standalone); },
      nullptr);
}

} // namespace velmora
