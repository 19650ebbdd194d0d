/*
 * Runs the HTML-cleaning library over one input text and gathers its messages. CleanText resets
 * the run onto a fresh library document. On the first pass it lets OnInputComplete see the input
 * and may detect the markup kind and protect scripts, then it parses, cleans and saves. If unknown
 * tags were reported and are allowed, one more pass runs with them added to the tag options.
 * Library messages arrive through TTidyCallbacks in ReportFilter, which counts form warnings,
 * records unknown tags and passes each message on. A failure raised there is stored and rethrown
 * by RethrowPendingFailure after the library call returns.
 */
#include "docservice/html/tidy.h"

#include <optional>

#include "docservice/html/markup_recognition.h"
#include "docservice/html/markup_scan.h"
#include "docservice/html/orphan_forms.h"
#include "docservice/html/script_prescan.h"
#include "docservice/html/tidy_document.h"
#include "docservice/html/tidy_reports.h"
#include "runtime/format.h"
#include "runtime/text_file.h"

namespace velmora {

namespace {

// The library's own error file points here, so the wrapper's messages come only through the
// callback and the error buffer.
constexpr const char* kNullDevice = "/dev/null";

TidyOptionId TagOption(bool inlineTags) {
  // True picks the inline-tag option and false the empty-tag option; ExtendTagOptions and
  // RestoreTagOptions set both.
  return inlineTags ? TidyInlineTags : TidyEmptyTags;
}

} // namespace

// The library's messages reach the wrapper here. Nothing may unwind through the library's
// frames, so a failure of a report handler waits until the library call returns.
struct TTidyCallbacks {
  static Bool TIDY_CALL Message(TidyMessage message) {
    auto* tidy = static_cast<TTidy*>(tidyGetAppData(tidyGetMessageDoc(message)));
    TidyReportLevel level;
    // A message is dropped when no wrapper is attached, when a failure is already waiting (so the
    // first one is kept) or when its level has no counterpart. Lines and columns below 1 are
    // passed as 0.
    if (!tidy || tidy->FPendingFailure ||
        !ReportLevelFromLibrary(tidyGetMessageLevel(message), level)) {
      return yes;
    }
    const char* text = tidyGetMessage(message);
    const int line = tidyGetMessageLine(message);
    const int col = tidyGetMessageColumn(message);
    try {
      tidy->ReportFilter(level, line > 0 ? static_cast<unsigned>(line) : 0,
                         col > 0 ? static_cast<unsigned>(col) : 0, text ? text : "");
    } catch (...) {
      // Stored instead of thrown, so the library call finishes before the failure surfaces.
      tidy->FPendingFailure = std::current_exception();
    }
    return yes;
  }
};

// The error file of a run. It is a convenience: failing to create or write it changes
// nothing else.
class TTidy::TErrorFileWriter {
public:
  // If the file cannot be created, FFile stays empty and every Write does nothing.
  explicit TErrorFileWriter(const NarrowString& fileName) {
    try {
      FFile.emplace(fileName);
    } catch (const Exception&) {
      FFile.reset();
    }
  }
  // The file appears when the run ends, whichever way.
  ~TErrorFileWriter() {
    if (FFile) {
      try {
        FFile->Close();
      } catch (const Exception&) {
      }
    }
  }

  void Write(std::string_view text) {
    if (!FFile) {
      return;
    }
    try {
      FFile->Write(text);
    } catch (const Exception&) {
      // After one failed write the file is dropped and later writes are skipped.
      FFile.reset();
    }
  }

private:
  std::optional<TTextFile> FFile;
};

TEncodingScope::TEncodingScope(TidyDoc doc, TidyOptionId option, std::string_view name)
    : FDoc(doc), FOption(option) {
  const char* saved = tidyOptGetEncName(doc, option);
  // The current encoding is saved so the destructor can restore it; when the library names none,
  // "raw" is restored.
  FSaved = saved ? saved : "raw";
  const NarrowString value(name);
  if (option == TidyInCharEncoding) {
    tidySetInCharEncoding(doc, value.c_str());
  } else {
    tidySetOutCharEncoding(doc, value.c_str());
  }
}

TEncodingScope::~TEncodingScope() {
  if (FOption == TidyInCharEncoding) {
    tidySetInCharEncoding(FDoc, FSaved.c_str());
  } else {
    tidySetOutCharEncoding(FDoc, FSaved.c_str());
  }
}

TTidy::TTidy(TComponent* owner) : TComponent(owner), FLibrary(std::make_unique<TLibrary>()) {
  // The recording rules read the library's English messages, whatever the user's locale.
  static const bool english = tidySetLanguage("en") != no;
  (void)english;
  FLibrary->Doc = TTidyDocument::Create();
  FLibrary->Errors = std::make_unique<TTidyBuffer>();
  // The callback finds this wrapper through the document's app data.
  tidySetAppData(FLibrary->doc(), this);
  tidySetMessageCallback(FLibrary->doc(), &TTidyCallbacks::Message);
  tidySetErrorBuffer(FLibrary->doc(), FLibrary->Errors->get());
  SetMark(false);
  tidyOptSetValue(FLibrary->doc(), TidyErrFile, kNullDevice);
  SelectOutputKind(omHTML);
  // Reset replaces the document and copies the options set above into the new one.
  Reset();
}

TTidy::~TTidy() = default;

void TTidy::ReplaceDocument() {
  TTidyDocument fresh = TTidyDocument::Create();
  tidyOptCopyConfig(fresh.get(), FLibrary->doc());
  auto errors = std::make_unique<TTidyBuffer>();
  // App data, callback and error buffer belong to each document, so they are set again on the
  // fresh one.
  tidySetAppData(fresh.get(), this);
  tidySetMessageCallback(fresh.get(), &TTidyCallbacks::Message);
  tidySetErrorBuffer(fresh.get(), errors->get());
  // The old document goes before the buffer it writes into.
  FLibrary->Doc = std::move(fresh);
  FLibrary->Errors = std::move(errors);
}

void TTidy::Reset() {
  // Before the copy: a fresh document must not learn the tags of the last run.
  RestoreTagOptions();
  ReplaceDocument();
  // All per-run state is cleared, a waiting failure included, so a new run starts from nothing.
  FInput = {};
  FLibrary->Input.Clear();
  FUnknownTags.Forget();
  FMissingFormEnds = 0;
  FImplicitForms = 0;
  FPendingFailure = nullptr;
  FLibraryMessages.clear();
}

void TTidy::SelectOutputKind(TidyOutputMode mode) {
  const TidyDoc doc = FLibrary->doc();
  switch (mode) {
  case omXHTML:
    // Exactly one of the three output flags ends up set; omAuto starts as HTML, and AdjustToMarkup
    // may change that.
    SetFlagOption(doc, TidyXhtmlOut, true);
    SetFlagOption(doc, TidyXmlOut, false);
    SetFlagOption(doc, TidyHtmlOut, false);
    break;
  case omXML:
    SetFlagOption(doc, TidyXmlOut, true);
    SetFlagOption(doc, TidyXhtmlOut, false);
    SetFlagOption(doc, TidyHtmlOut, false);
    break;
  case omHTML:
  case omAuto:
    SetFlagOption(doc, TidyHtmlOut, true);
    SetFlagOption(doc, TidyXmlOut, false);
    SetFlagOption(doc, TidyXhtmlOut, false);
    break;
  }
}

TidyOutputMode TTidy::CurrentOutputKind() const {
  const TidyDoc doc = FLibrary->doc();
  // The XML flag wins over XHTML when both are set.
  if (GetFlagOption(doc, TidyXmlOut)) {
    return omXML;
  }
  return GetFlagOption(doc, TidyXhtmlOut) ? omXHTML : omHTML;
}

NarrowString TTidy::LineEnd() const {
  return NarrowString(LineEndOf(tidyOptGetInt(FLibrary->doc(), TidyNewline)));
}

NarrowString TTidy::CleanText(std::string_view text) {
  Reset();
  FInput = text;
  // The copied configuration keeps whatever AdjustToMarkup chose last run, so the chosen mode is
  // applied again.
  SelectOutputKind(FOutputMode);
  if (FCongruent) {
    SetIndent(0);
  }
  FErrorFileWriter.reset();
  if (!FErrorFile.empty()) {
    FErrorFileWriter = std::make_unique<TErrorFileWriter>(FErrorFile);
  }
  // The error file is closed on every path, also when a handler raises.
  struct TCloseErrorFile {
    std::unique_ptr<TErrorFileWriter>& File;
    ~TCloseErrorFile() { File.reset(); }
  } closeErrorFile{FErrorFileWriter};

  NarrowString output;
  // At most two passes. Each copies FInput into the library afresh, so changes that CompleteInput
  // makes to the buffer reach the first pass only.
  for (int pass = 1; pass <= 2; ++pass) {
    FLibrary->Input.Assign(FInput);
    if (pass == 1) {
      CompleteInput();
    }
    const int status = ParseInput();
    // A negative status saves nothing: output stays empty, or keeps the first pass's output when
    // the second fails.
    if (status >= 0) {
      output = CleanAndSave();
      // A lone line end, such as "\n" or "\r\n", counts as no output.
      if (output.size() < 3 && !output.empty() && (output[0] == '\n' || output[0] == '\r')) {
        output.clear();
      }
    }
    // A second pass runs only when unknown tags are allowed and some were recorded.
    if (!FAllowUnknownTags || FUnknownTags.Empty() || pass == 2) {
      break;
    }
    ReportFilter(TidyInfo, 0, 0, "Processing unrecognized tags");
    // The second pass gets a fresh document carrying the current configuration plus the recorded
    // tag names.
    ReplaceDocument();
    ExtendTagOptions();
  }
  // ReplaceDocument gave the second pass a new error buffer, so only the last pass's messages are
  // kept here.
  FLibraryMessages = NarrowString(FLibrary->Errors->Text());
  if (FErrorFileWriter) {
    WriteSummary();
  }
  FInput = {};
  return output;
}

int TTidy::ParseInput() {
  const std::string_view bytes = FLibrary->Input.Text();
  // Input nested deeper than the limit is refused before the library sees it.
  if (NestingDepth(bytes, kMaxNestingDepth) > kMaxNestingDepth) {
    throw ETidyError(
        Format("HTML nests deeper than %d levels.", {static_cast<int>(kMaxNestingDepth)}));
  }
  const int status = tidyParseBuffer(FLibrary->doc(), FLibrary->Input.get());
  // A failure raised by a report handler during the parse surfaces here.
  RethrowPendingFailure();
  return status;
}

void TTidy::CompleteInput() {
  TTidyBuffer& input = FLibrary->Input;
  if (OnInputComplete) {
    TidyBuffer* buffer = input.get();
    // The handler gets the library buffer's bytes and size directly, before any pre-processing.
    OnInputComplete(this, reinterpret_cast<char*>(buffer->bp), buffer->size);
  }
  // Both pre-processing steps are skipped, with a warning, when the input starts with a byte order
  // mark.
  if (FOutputMode == omAuto && PassesByteOrderMarkCheck()) {
    AdjustToMarkup();
  }
  if (FPreScanScripts && !XmlTags() && PassesByteOrderMarkCheck()) {
    // No result means nothing needed protecting, and the input is left as it is.
    if (std::optional<NarrowString> protectedText = ProtectScripts(input.Text())) {
      input.Assign(*protectedText);
    }
  }
}

bool TTidy::PassesByteOrderMarkCheck() {
  switch (ByteOrderMarkOf(FLibrary->Input.Text())) {
  case bomUtf8:
    ReportFilter(TidyWarning, 1, 1,
                 "[Marrow] UTF-8 BOM detected, skipping document pre-processing");
    return false;
  case bomUtf16:
    ReportFilter(TidyWarning, 1, 1,
                 "[Marrow] UTF-16/UCS-2 BOM detected, skipping document pre-processing");
    return false;
  case bomNone:
    break;
  }
  return true;
}

void TTidy::AdjustToMarkup() {
  const TMarkupKind kind = RecognizeMarkup(FLibrary->Input.Text());
  // XML input gets XML tags and XML output. XHTML input turns XML output into XHTML, and
  // lower-case tags under XHTML output. HTML input turns XML output into HTML; other output kinds
  // are kept.
  if (kind == mkUnknown) {
    ReportFilter(TidyInfo, 0, 0, "Autodetect failed, unable to determine markup language of input");
    return;
  }
  ReportFilter(TidyInfo, 0, 0,
               "Autodetect enabled, assuming input is " + NarrowString(MarkupKindName(kind)));
  switch (kind) {
  case mkXml:
    SetUpperCaseTags(false);
    SetXmlTags(true);
    if (CurrentOutputKind() != omXML) {
      SelectOutputKind(omXML);
    }
    break;
  case mkXhtml:
    SetXmlTags(false);
    if (CurrentOutputKind() == omXML) {
      SelectOutputKind(omXHTML);
    }
    if (CurrentOutputKind() == omXHTML) {
      SetUpperCaseTags(false);
    }
    break;
  case mkHtml:
    SetXmlTags(false);
    if (CurrentOutputKind() == omXML) {
      SelectOutputKind(omHTML);
    }
    break;
  case mkUnknown:
    break;
  }
}

NarrowString TTidy::CleanAndSave() {
  const TidyDoc doc = FLibrary->doc();
  // Without FCongruent one round runs. With it, each save is parsed again until a save is empty or
  // a prefix of the previous one. The first round always parses again unless empty, because
  // previous starts empty.
  int rounds = 0;
  NarrowString previous;
  for (;;) {
    tidyCleanAndRepair(doc);
    RethrowPendingFailure();
    tidyRunDiagnostics(doc);
    RethrowPendingFailure();
    if (FMergeOrphanForms && FImplicitForms > 0) {
      MergeOrphanedForms();
    }
    TTidyBuffer saved;
    tidySaveBuffer(doc, saved.get());
    RethrowPendingFailure();
    const std::string_view text = saved.Text();
    bool done = true;
    if (FCongruent) {
      done = text.empty() || previous.starts_with(text);
      if (!done) {
        // The library's own output is parsed into the same document, so the next round cleans what
        // was written.
        ParseOwnOutput(text);
        ++rounds;
      }
    }
    previous = NarrowString(text);
    if (done || rounds >= kMaxRounds) {
      break;
    }
  }
  if (FCongruent) {
    // A run that reaches kMaxRounds turns congruent output off for the runs after it.
    FCongruent = rounds < kMaxRounds;
  }
  return previous;
}

void TTidy::ParseOwnOutput(std::string_view output) {
  const TidyDoc doc = FLibrary->doc();
  const char* written = tidyOptGetEncName(doc, TidyOutCharEncoding);
  // Input is read in the encoding the output was written in, so the bytes come back as they were;
  // the old encoding returns at scope end.
  const TEncodingScope sameEncoding(doc, TidyInCharEncoding, written ? written : "raw");
  const NarrowString text(output);
  tidyParseString(doc, text.c_str());
  RethrowPendingFailure();
}

void TTidy::MergeOrphanedForms() {
  const TidyDoc doc = FLibrary->doc();
  TMarkupWriterSettings settings;
  // Names are upper-cased only when tags are and the output is not XML.
  settings.UpperCaseNames = UpperCaseTags() && !GetFlagOption(doc, TidyXmlOut);
  settings.LineEnd = LineEndOf(tidyOptGetInt(doc, TidyNewline));
  settings.EmptyTags = GetStringOption(doc, TidyEmptyTags);
  NarrowString lastEmitted;
  // Each round writes the tree, looks for one orphaned form, builds merged markup, then parses and
  // cleans it. It stops when no orphan remains, when the markup equals the last round's, or after
  // kMaxRounds.
  for (int round = 0; round < kMaxRounds; ++round) {
    tTidyBus bus;
    {
      // The markup is written and parsed again in UTF-8, the library's own encoding, so
      // no character is lost on the way.
      const TEncodingScope utf8Out(doc, TidyOutCharEncoding, "utf8");
      const TMarkupWriter writer(doc, settings);
      if (!FindOrphanForm(doc, writer, bus)) {
        break;
      }
      ReportFilter(TidyInfo, 0, 0, "[Marrow] merging orphaned form elements.");
      bus.EmittedDocument = MergedDocument(writer, bus);
    }
    // The same markup as last round means merging made no progress.
    if (round > 0 && bus.EmittedDocument == lastEmitted) {
      break;
    }
    {
      const TEncodingScope utf8In(doc, TidyInCharEncoding, "utf8");
      tidyParseString(doc, bus.EmittedDocument.c_str());
      RethrowPendingFailure();
    }
    tidyCleanAndRepair(doc);
    RethrowPendingFailure();
    tidyRunDiagnostics(doc);
    RethrowPendingFailure();
    lastEmitted = std::move(bus.EmittedDocument);
  }
  // The counters are zeroed, so this merge does not run again in this clean unless new warnings
  // count them.
  FMissingFormEnds = 0;
  FImplicitForms = 0;
}

void TTidy::ExtendTagOptions() {
  const TidyDoc doc = FLibrary->doc();
  // The current options are saved before extending, so RestoreTagOptions at the next Reset puts
  // them back. Inline tags get every unknown name; empty tags get only those without an end tag.
  FUnknownTags.SaveOptions(GetStringOption(doc, TidyInlineTags),
                           GetStringOption(doc, TidyEmptyTags));
  const NarrowString inlineTags =
      tUnknownTags::Extended(FUnknownTags.SavedInlineTags(), FUnknownTags.Names());
  const NarrowString emptyTags =
      tUnknownTags::Extended(FUnknownTags.SavedEmptyTags(), FUnknownTags.NamesWithoutEndTag());
  tidyOptSetValue(doc, TagOption(true), inlineTags.c_str());
  tidyOptSetValue(doc, TagOption(false), emptyTags.c_str());
}

void TTidy::RestoreTagOptions() {
  // With nothing saved the options are left untouched.
  if (!FUnknownTags.HasSavedOptions()) {
    return;
  }
  const TidyDoc doc = FLibrary->doc();
  tidyOptSetValue(doc, TagOption(true), FUnknownTags.SavedInlineTags().c_str());
  tidyOptSetValue(doc, TagOption(false), FUnknownTags.SavedEmptyTags().c_str());
}

void TTidy::WriteSummary() {
  const TidyDoc doc = FLibrary->doc();
  TTidyBuffer& errors = *FLibrary->Errors;
  // The buffer is cleared so it holds only the summary, and cleared again after copying it;
  // CleanText has already copied the messages.
  errors.Clear();
  tidyErrorSummary(doc);
  const NarrowString librarySummary(errors.Text());
  errors.Clear();
  const NarrowString nl = LineEnd();
  TRunSummaryFacts facts;
  facts.Errors = tidyErrorCount(doc);
  facts.Warnings = tidyWarningCount(doc);
  facts.ShowErrors = ShowErrors();
  facts.ShowWarnings = ShowWarnings();
  facts.ForceOutput = ForceOutput();
  facts.LineEnd = nl;
  facts.LibrarySummary = librarySummary;
  FErrorFileWriter->Write(nl);
  FErrorFileWriter->Write(RunSummary(facts));
  FErrorFileWriter->Write(nl);
}

void TTidy::ReportFilter(TidyReportLevel level, unsigned line, unsigned col,
                         std::string_view text) {
  if (FAllowUnknownTags) {
    FUnknownTags.Record(text);
  }
  if (FMergeOrphanForms && level == TidyWarning) {
    // The first characters of "missing </form>" and "inserting implicit <form>".
    if (HasTextAt(text, 0, "missing </f")) {
      ++FMissingFormEnds;
    } else if (FImplicitForms < FMissingFormEnds && HasTextAt(text, 0, "inserting implicit <f")) {
      ++FImplicitForms;
    }
  }
  if (OnReport) {
    OnReport(this, level, line, col, NarrowString(text));
  }
  if (FErrorFileWriter) {
    FErrorFileWriter->Write(ReportLine(level, line, col, text));
    FErrorFileWriter->Write(LineEnd());
  }
}

void TTidy::RethrowPendingFailure() {
  if (FPendingFailure) {
    // Cleared before the rethrow, so each failure is raised once.
    std::exception_ptr failure = FPendingFailure;
    FPendingFailure = nullptr;
    std::rethrow_exception(failure);
  }
}

} // namespace velmora
