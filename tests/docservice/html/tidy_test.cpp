/*
 * Tests the TTidy wrapper around HTML Tidy: the settings the document service uses to turn HTML
 * into XML, the properties it passes through, encodings and output modes, markup auto-detection,
 * script protection, the second pass for unknown tags, merging of split forms, congruent cleaning,
 * the error file and report texts, failing handlers and the nesting limit. The TidyTest fixture
 * installs an OnReport handler before any run, so every report of every CleanText call lands in
 * FReports, and Reported counts them by prefix. Outputs are compared through Lf and Has, so the
 * checks hold whatever line ends the platform writes.
 */
#include "docservice/html/tidy.h"

#include <gtest/gtest.h>

#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "docservice/html/html_to_xml.h"
#include "docservice/html/tidy_reports.h"
#include "tests/support/temp_folder.h"

namespace velmora::testing {
namespace {

// A text with its lines ended as on Linux: on Windows Tidy ends them with CR LF.
NarrowString Lf(std::string_view text) {
  // Drops a CR only when an LF follows it, so "a\r\nb\r" becomes "a\nb\r": a lone CR, or one at
  // the very end, is kept.
  NarrowString lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') {
      lines += text[i];
    }
  }
  return lines;
}

bool Has(std::string_view text, std::string_view part) {
  // Only the searched text is normalized, so parts must be written with LF alone.
  return Lf(text).find(part) != NarrowString::npos;
}

// One report exactly as the wrapper hands it to OnReport, kept so tests can check its level and
// position as well as its text.
struct TReport {
  TidyReportLevel Level;
  unsigned Line, Col;
  NarrowString Text;
};

class TidyTest : public ::testing::Test {
protected:
  TidyTest() {
    // The handler captures this and appends every report, the library's and the wrapper's own, in
    // the order they arrive.
    FTidy->OnReport = [this](TTidy*, TidyReportLevel level, unsigned line, unsigned col,
                             const NarrowString& text) {
      FReports.push_back({level, line, col, text});
    };
  }

  // Counts by prefix, so "Autodetect" matches both the "enabled" and the "failed" report of a
  // detection.
  size_t Reported(std::string_view text) const {
    size_t count = 0;
    for (const TReport& report : FReports) {
      count += report.Text.starts_with(text) ? 1 : 0;
    }
    return count;
  }

  // Owned by the fixture and freed with it; each test starts from a fresh object with default
  // options.
  TOwned<TTidy> FTidy{new TTidy};
  std::vector<TReport> FReports;
};

// The document service's settings: XML that an XML parser without a DTD reads.
struct TXmlLoadingCase {
  // Expected parts must all appear in the cleaned output and Absent parts none of them.
  const char* Html;
  std::vector<const char*> Expected;
  std::vector<const char*> Absent;
};

class XmlLoading : public ::testing::TestWithParam<TXmlLoadingCase> {};

TEST_P(XmlLoading, CleansHtmlIntoXml) {
  // A fresh object rather than the fixture's, configured only by ConfigureForXmlLoading.
  TOwned<TTidy> tidy(new TTidy);
  ConfigureForXmlLoading(*tidy);
  int reports = 0;
  tidy->OnReport = [&](TTidy*, TidyReportLevel, unsigned, unsigned, const NarrowString& text) {
    // Only the reports that begin with the wrapper's bracketed prefix or with "Autodetect" are
    // counted; the library's own warnings are ignored.
    reports += text.starts_with("[Marrow]") || text.starts_with("Autodetect") ? 1 : 0;
  };
  const NarrowString xml = CleanHtmlToXml(*tidy, GetParam().Html);
  // The declared encoding is ISO-8859-1, which is why Latin-1 characters appear below as single
  // bytes (ü as \xFC) and anything beyond as numeric references.
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>")) << xml;
  for (const char* part : GetParam().Expected) {
    EXPECT_TRUE(Has(xml, part)) << part << " in\n" << xml;
  }
  for (const char* part : GetParam().Absent) {
    EXPECT_FALSE(Has(xml, part)) << part << " in\n" << xml;
  }
  EXPECT_EQ(reports, 0) << "the wrapper reports nothing of its own here";
}

// The first case shows the unclosed b and p being closed and an empty title added; the second
// shows tags and attributes lowered, br written as an XML empty element and the doctype and
// generator meta left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlLoading,
    ::testing::Values(
        TXmlLoadingCase{"<p>Hello <b>world", {"<p>Hello \n<b>world</b></p>", "<title></title>"}, {}},
        TXmlLoadingCase{"<!DOCTYPE html><P CLASS=x>a<BR>b", {"<p class=\"x\">a\n<br />b</p>"},
                        {"<!DOCTYPE", "generator"}},
        // Beyond Latin-1 only numeric references are safe without a DTD.
        TXmlLoadingCase{"<p>\xE2\x82\xAC \xD0\x9F\xD1\x80\xD0\xB8</p>",
                        {"&#8364; &#1055;&#1088;&#1080;"}, {"&euro;"}},
        TXmlLoadingCase{"<p>Gr\xC3\xBC\xC3\x9F" "e&nbsp;&auml;&hellip;</p>",
                        {"Gr\xFC\xDF" "e\xA0\xE4&#8230;"}, {}},
        // Text that is no UTF-8 is read as Windows-1252.
        TXmlLoadingCase{"<p>\x80 \xE4</p>", {"<p>&#8364; \xE4</p>"}, {}},
        TXmlLoadingCase{"<ul><li>one<li>two</ul><table><tr><td>c</table>",
                        {"<li>one</li>", "<li>two</li>", "<td>c</td>"}, {}}));

// Every pass-through Boolean property reads back what was written.
struct TFlagCase {
  const char* Name;
  // Member pointers to a flag's getter and setter, so one test body serves every flag.
  bool (TTidy::*Get)() const;
  void (TTidy::*Set)(bool);
};

class FlagProperty : public ::testing::TestWithParam<TFlagCase> {};

TEST_P(FlagProperty, PassesThroughToTheLibrary) {
  TOwned<TTidy> tidy(new TTidy);
  const TFlagCase& flag = GetParam();
  // DropFontTags is the one flag whose getter is expected to read false whatever is written; every
  // other flag must read back its last value.
  const bool exists = NarrowString(flag.Name) != "DropFontTags";
  // True, false, true checks both directions and leaves the flag set for the check after the run.
  for (bool value : {true, false, true}) {
    (tidy.get()->*flag.Set)(value);
    EXPECT_EQ((tidy.get()->*flag.Get)(), value && exists) << flag.Name;
  }
  tidy->CleanText("<p>x</p>");
  // The flag set before the run must still read true after it: a run does not reset the options.
  EXPECT_EQ((tidy.get()->*flag.Get)(), exists) << flag.Name << " survives a run";
}

// Each entry of the flag list becomes a case named after its getter, with Set prefixed for the
// setter.
#define VELMORA_FLAG_CASE(Name, Option) TFlagCase{#Name, &TTidy::Name, &TTidy::Set##Name},
INSTANTIATE_TEST_SUITE_P(All, FlagProperty,
                         ::testing::ValuesIn(std::vector<TFlagCase>{
                             VELMORA_TIDY_FLAG_PROPERTIES(VELMORA_FLAG_CASE)}),
                         [](const auto& info) { return NarrowString(info.param.Name); });
#undef VELMORA_FLAG_CASE

TEST_F(TidyTest, OtherPropertiesPassThrough) {
  // All values are set before a run and read after it, so this checks both the pass-through and
  // that CleanText keeps them.
  FTidy->SetAltText("picture");
  FTidy->SetWrapLen(40);
  FTidy->SetTabSize(3);
  FTidy->SetShowErrors(2);
  FTidy->SetMergeDivs(1);
  FTidy->SetAccessibilityCheckLevel(2);
  FTidy->SetDuplicateAttrs(TidyKeepLast);
  FTidy->CleanText("<p>x");
  EXPECT_EQ(FTidy->AltText(), "picture");
  EXPECT_EQ(FTidy->WrapLen(), 40);
  EXPECT_EQ(FTidy->TabSize(), 3);
  EXPECT_EQ(FTidy->ShowErrors(), 2);
  EXPECT_EQ(FTidy->MergeDivs(), 1);
  EXPECT_EQ(FTidy->AccessibilityCheckLevel(), 2);
  EXPECT_EQ(FTidy->DuplicateAttrs(), TidyKeepLast);
  // A negative indent reads back unchanged as well.
  for (int indent : {-4, 0, 3}) {
    FTidy->SetIndent(indent);
    EXPECT_EQ(FTidy->Indent(), indent);
  }
  for (TidyEncodingID encoding : {TidyRaw, TidyASCII, TidyLatin1, TidyUTF8, TidyISO2022,
                                  TidyMacRoman, TidyWin1252, TidyUTF16le, TidyUTF16be, TidyUTF16,
                                  TidyBig5, TidyShiftJIS}) {
    // CharEncoding sets input and output together; the next two calls then set them apart, and
    // each side must keep its own value.
    FTidy->SetCharEncoding(encoding);
    EXPECT_EQ(FTidy->CharEncoding(), encoding);
    FTidy->SetOutCharEncoding(TidyUTF8);
    FTidy->SetInCharEncoding(encoding);
    EXPECT_EQ(FTidy->InCharEncoding(), encoding);
    EXPECT_EQ(FTidy->OutCharEncoding(), TidyUTF8);
  }
  // Returns whether the library accepted the option name and value; an unknown name gives false.
  EXPECT_TRUE(FTidy->SetLibraryOption("doctype", "omit"));
  EXPECT_FALSE(FTidy->SetLibraryOption("no-such-option", "yes"));
}

TEST_F(TidyTest, EncodingsDecodeAndEncodeByName) {
  FTidy->SetInCharEncoding(TidyLatin1);
  FTidy->SetOutCharEncoding(TidyUTF8);
  // Latin-1 ä (0xE4) comes out as the two UTF-8 bytes C3 A4, and the second run reverses it.
  EXPECT_TRUE(Has(FTidy->CleanText("<p>\xE4</p>"), "<p>\xC3\xA4</p>"));
  FTidy->SetInCharEncoding(TidyUTF8);
  FTidy->SetOutCharEncoding(TidyLatin1);
  EXPECT_TRUE(Has(FTidy->CleanText("<p>\xC3\xA4</p>"), "<p>\xE4</p>"));
}

TEST_F(TidyTest, OutputModesSelectTheKindOfOutput) {
  FTidy->SetUpperCaseTags(true);
  // Each mode is switched off again before the next check, so the checks do not affect one
  // another.
  EXPECT_TRUE(Has(FTidy->CleanText("<p>a<br>b"), "<P>a<BR>"));
  FTidy->SetUpperCaseTags(false);
  FTidy->SetHideEndTags(true);
  EXPECT_FALSE(Has(FTidy->CleanText("<p>a</p><p>b</p>"), "</p>"));
  FTidy->SetHideEndTags(false);
  FTidy->SetOutputMode(omXHTML);
  const NarrowString xhtml = FTidy->CleanText("<p>a<br>b");
  EXPECT_TRUE(Has(xhtml, "<br />")) << xhtml;
  // XHTML output carries no XML declaration; only XML mode with AddXmlDecl starts with one.
  EXPECT_FALSE(Has(xhtml, "<?xml")) << xhtml;
  FTidy->SetOutputMode(omXML);
  FTidy->SetAddXmlDecl(true);
  EXPECT_TRUE(FTidy->CleanText("<p>a<br>b").starts_with("<?xml"));
}

TEST_F(TidyTest, AnOutputOfOneLineBreakBecomesEmpty) {
  FTidy->SetBodyOnly(true);
  FTidy->SetShowWarnings(false);
  // With body only, empty input gives a single line break, which the wrapper returns as an empty
  // string.
  EXPECT_EQ(FTidy->CleanText(""), "");
}

struct TAutoCase {
  // Text is the input, Report the detection report expected once, XmlTags the value that option
  // must read after the run, and Output a part of the output.
  const char* Text;
  const char* Report;
  bool XmlTags;
  const char* Output;
};

class AutoDetection : public TidyTest, public ::testing::WithParamInterface<TAutoCase> {};

// HTML Tidy 5.6 leaks a few hundred bytes when it writes HTML for an XHTML document type
// declaration (its own calls alone show it); that leak is not looked for here.
class TLibraryLeakAllowance {
public:
  // Leak checking is switched off only when allowed and when built with AddressSanitizer;
  // otherwise the object does nothing.
  explicit TLibraryLeakAllowance(bool allowed) : FAllowed(allowed) {
#if defined(__SANITIZE_ADDRESS__)
    if (FAllowed) {
      __lsan_disable();
    }
#endif
  }
  ~TLibraryLeakAllowance() {
#if defined(__SANITIZE_ADDRESS__)
    if (FAllowed) {
      __lsan_enable();
    }
#endif
  }

private:
  // Kept so the destructor enables leak checking again only if the constructor disabled it.
  bool FAllowed;
};

TEST_P(AutoDetection, AdjustsTheOptionsToTheMarkup) {
  FTidy->SetOutputMode(omAuto);
  // Made before CleanText and destroyed at the end of the test, so the allowance covers the whole
  // run, and only for inputs with an XHTML 1.0 doctype.
  const TLibraryLeakAllowance allowance(Has(GetParam().Text, "XHTML 1.0"));
  const NarrowString output = FTidy->CleanText(GetParam().Text);
  EXPECT_EQ(Reported(GetParam().Report), 1u);
  // Exactly one detection report per run, whichever kind it is.
  EXPECT_EQ(Reported("Autodetect"), 1u);
  // Detection sets XmlTags only when the input is taken as XML.
  EXPECT_EQ(FTidy->XmlTags(), GetParam().XmlTags);
  EXPECT_TRUE(Has(output, GetParam().Output)) << output;
}

// "<br />" alone is enough to be taken as XHTML, yet HTML is written; a self-closing img alone
// leaves the markup undecided, and HTML is written too.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoDetection,
    ::testing::Values(
        TAutoCase{"<?xml version=\"1.0\"?><root><item>x</item></root>",
                  "Autodetect enabled, assuming input is XML", true, "<root>\n<item>x</item>"},
        TAutoCase{"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                  "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\"><p>a<br/>b</p>",
                  "Autodetect enabled, assuming input is XHTML", false, "<html>\n<head>"},
        TAutoCase{"<p>a<br>b", "Autodetect enabled, assuming input is HTML", false, "<br>"},
        TAutoCase{"<p>a<br />b", "Autodetect enabled, assuming input is XHTML", false, "<br>"},
        TAutoCase{"<p><img src=\"a.png\"/>",
                  "Autodetect failed, unable to determine markup language of input", false,
                  "<img src=\"a.png\">"}));

TEST_F(TidyTest, AByteOrderMarkSkipsThePreProcessing) {
  FTidy->SetOutputMode(omAuto);
  FTidy->CleanText("\xEF\xBB\xBF<p>a<br>b");
  // A UTF-8 byte order mark skips detection too: the skip is reported once and no Autodetect
  // report follows.
  EXPECT_EQ(Reported("[Marrow] UTF-8 BOM detected, skipping document pre-processing"), 1u);
  EXPECT_EQ(Reported("Autodetect"), 0u);
  FReports.clear();
  FTidy->SetPreScanScripts(true);
  FTidy->CleanText("\xFF\xFE<\0p\0>\0");
  // With script pre-scanning also on, the skip is expected twice.
  EXPECT_EQ(Reported("[Marrow] UTF-16/UCS-2 BOM detected, skipping document pre-processing"), 2u);
  ASSERT_FALSE(FReports.empty());
  EXPECT_EQ(FReports[0].Level, TidyWarning);
  EXPECT_EQ(FReports[0].Line, 1u);
  EXPECT_EQ(FReports[0].Col, 1u);
}

TEST_F(TidyTest, ScriptsAreProtectedBeforeParsing) {
  // The library's own escaping is off, so what protects the script is the wrapper's.
  ASSERT_TRUE(FTidy->SetLibraryOption("escape-scripts", "no"));
  const char* page = "<p>x</p><script>document.write(\"<b>y</b>\");</script><p>z</p>";
  // With the library's escaping off and no pre-scan, the end tag inside the script stays
  // unescaped.
  EXPECT_FALSE(Has(FTidy->CleanText(page), "<\\/b>"));
  FTidy->SetPreScanScripts(true);
  const NarrowString output = FTidy->CleanText(page);
  // The pre-scan writes the script's "</b>" as "<\/b>", so the parser does not read it as an end
  // tag.
  EXPECT_TRUE(Has(output, "document.write(\"<b>y<\\/b>\");\n</script>")) << output;
  FTidy->SetXmlTags(true);
  // With XmlTags set the input is taken as XML and scripts are not touched.
  EXPECT_FALSE(Has(FTidy->CleanText(page), "<\\/b>")) << "XML input is left alone";
}

TEST_F(TidyTest, UnknownTagsAreTaughtForASecondPass) {
  const char* page = "<p>a <foo>bar</foo> b<baz>c</p>";
  // By default the unknown tags are dropped and no second pass runs.
  EXPECT_FALSE(Has(FTidy->CleanText(page), "foo"));
  EXPECT_EQ(Reported("Processing unrecognized tags"), 0u);
  FTidy->SetAllowUnknownTags(true);
  FTidy->SetOutputMode(omXHTML);
  const NarrowString output = FTidy->CleanText(page);
  // With unknown tags allowed, the second pass is reported once and both tags are kept.
  EXPECT_EQ(Reported("Processing unrecognized tags"), 1u);
  // foo had an end tag: inline only; baz had none: also empty.
  EXPECT_TRUE(Has(output, "a <foo>bar</foo> b<baz />c</p>")) << output;
  // The next run starts from the options as they were: the tags are unknown again.
  FReports.clear();
  FTidy->CleanText(page);
  // The first pass of the next run reports foo as unknown again, showing that the tags taught to
  // the library do not outlast a run.
  EXPECT_EQ(Reported("<foo> is not recognized!"), 1u);
  FTidy->SetAllowUnknownTags(false);
  // With the option off again the tags are dropped as before.
  EXPECT_FALSE(Has(FTidy->CleanText(page), "foo"));
}

TEST_F(TidyTest, TheSecondPassParsesTheCallersTextAsItWas) {
  int calls = 0;
  // The handler gets the input as a writable buffer and rewrites every x to y.
  FTidy->OnInputComplete = [&](TTidy*, char* buf, size_t len) {
    ++calls;
    for (size_t i = 0; i < len; ++i) {
      buf[i] = buf[i] == 'x' ? 'y' : buf[i];
    }
  };
  FTidy->SetOutputMode(omAuto);
  const NarrowString text = "<p>x</p>";
  EXPECT_TRUE(Has(FTidy->CleanText(text), "<p>y</p>"));
  // The buffer the handler changed is a copy: the caller's string keeps its x.
  EXPECT_EQ(text, "<p>x</p>") << "the caller's text is not changed";
  FTidy->SetAllowUnknownTags(true);
  calls = 0;
  FReports.clear();
  // The output keeps x: the second pass parses the caller's text, not the buffer the handler
  // changed, and the handler is not called again.
  EXPECT_TRUE(Has(FTidy->CleanText("<p>x<foo>z</foo></p>"), "<p>x<foo>z</foo></p>"));
  EXPECT_EQ(calls, 1);
  // Detection runs once per CleanText call, not once per pass.
  EXPECT_EQ(Reported("Autodetect"), 1u);
}

TEST_F(TidyTest, OrphanedFormFieldsMoveBackIntoTheirForm) {
  const char* page = "<div><form action=\"send\"><input name=a></div>"
                     "<input name=b value='Gr\xC3\xBC\xC3\x9F" "e' title='say \"hi\" &#39;there&#39;'>"
                     "Gr\xC3\xBC\xC3\x9F" "e</form>";
  // The library splits forms by the content models of HTML 4.
  ASSERT_TRUE(FTidy->SetLibraryOption("doctype", "omit"));
  FTidy->SetOutputMode(omXML);
  FTidy->SetInCharEncoding(TidyUTF8);
  FTidy->SetOutCharEncoding(TidyLatin1);
  const NarrowString split = FTidy->CleanText(page);
  // Without merging, the library closes the form at the end of the div and opens a second form
  // with no attributes for the input outside it.
  ASSERT_TRUE(Has(split, "<form>")) << "the library splits the form:\n" << split;
  FTidy->SetMergeOrphanForms(true);
  const NarrowString merged = FTidy->CleanText(page);
  EXPECT_EQ(Reported("[Marrow] merging orphaned form elements."), 1u);
  // With merging there is no bare form left, and input b must lie between the start and end of the
  // one form with the action.
  EXPECT_FALSE(Has(merged, "<form>")) << merged;
  const size_t form = merged.find("<form action=\"send\">");
  const size_t end = merged.find("</form>");
  const size_t b = merged.find("name=\"b\"");
  EXPECT_TRUE(form < b && b < end) << merged;
  // Text keeps its characters on the way through the written markup.
  EXPECT_TRUE(Has(merged, "value=\"Gr\xFC\xDF" "e\"")) << merged;
  // Output is Latin-1, so ü and ß must arrive as \xFC and \xDF after passing through the markup
  // the wrapper writes.
  EXPECT_TRUE(Has(merged, "/>Gr\xFC\xDF" "e</form>")) << merged;
  // Double quotes inside an attribute become &quot;, and the numeric references to apostrophes
  // become plain apostrophes.
  EXPECT_TRUE(Has(merged, "title=\"say &quot;hi&quot; 'there'\"")) << merged;
  FReports.clear();
  // Two forms that are each closed correctly are not split, so nothing is merged, and two runs
  // give the same text.
  EXPECT_EQ(FTidy->CleanText("<form action=a><input name=x></form><form><input></form>"),
            FTidy->CleanText("<form action=a><input name=x></form><form><input></form>"));
  EXPECT_EQ(Reported("[Marrow]"), 0u) << "no split reported, nothing merged";
}

// "<m <?>" gives the library an attribute without a name (a section of server script in the
// tag): the markup written for a merged form leaves it out instead of reading the missing name.
TEST_F(TidyTest, MergedFormsLeaveOutAttributesWithoutName) {
  FTidy->SetAllowUnknownTags(true);
  FTidy->SetMergeOrphanForms(true);
  // Malformed input that yields split forms as well as an attribute without a name, which the
  // merged form must leave out.
  const NarrowString merged = FTidy->CleanText("<f%<form<e<form\xFE</f><m<<?>");
  EXPECT_EQ(Reported("[Marrow] merging orphaned form elements."), 1u);
  EXPECT_TRUE(Has(merged, "<form e=\"\"><f></f> <f></f> <m></form>")) << merged;
}

TEST_F(TidyTest, CongruentCleaningRepeatsUntilTheOutputIsStable) {
  FTidy->SetIndent(2);
  FTidy->SetCongruent(true);
  // Nested anchors make a first cleaning differ from a second, so more than one round is needed to
  // settle.
  const NarrowString settled = FTidy->CleanText("<a href=x><p>a<a href=y>b</p>");
  EXPECT_TRUE(FTidy->Congruent());
  // Congruent cleaning leaves Indent at 0, where it was set to 2 above.
  EXPECT_EQ(FTidy->Indent(), 0);
  // A settled output cleaned again is unchanged.
  EXPECT_EQ(FTidy->CleanText(settled), settled);
  // The library adds a line to this pre element on every round of XML: cut after 10.
  FTidy->SetOutputMode(omXML);
  FTidy->CleanText("<pre>\n\nx</pre>");
  // Congruent reads false after a run that stopped without settling, so it reports the result of
  // the last run.
  EXPECT_FALSE(FTidy->Congruent());
}

TEST_F(TidyTest, CongruentCleaningParsesItsOutputInTheEncodingItWrote) {
  FTidy->SetInCharEncoding(TidyLatin1);
  FTidy->SetOutCharEncoding(TidyUTF8);
  FTidy->SetCongruent(true);
  // Each round parses the UTF-8 it wrote; were it read as Latin-1, ä would be encoded twice and
  // the rounds would never settle.
  EXPECT_TRUE(Has(FTidy->CleanText("<p>\xE4</p>"), "<p>\xC3\xA4</p>"));
  EXPECT_TRUE(FTidy->Congruent());
}

TEST_F(TidyTest, TheErrorFileGetsEveryReportAndASummary) {
  TTempFolder folder;
  FTidy->SetErrorFile(folder.File("errors.txt"));
  FTidy->CleanText("<html>\n<body>\n<p>x</i>\n</body>\n</html>\n");
  const NarrowString file = Lf(folder.ReadFile("errors.txt"));
  // Lines in the file read "line,column: Level: text"; an Info line has no position, and the
  // summary follows a blank line.
  EXPECT_TRUE(file.starts_with("1,1: Warning: missing <!DOCTYPE> declaration\n")) << file;
  EXPECT_TRUE(Has(file, "\n3,5: Warning: discarding unexpected </i>\n")) << file;
  EXPECT_TRUE(Has(file, "\nInfo: Document content looks like HTML5\n")) << file;
  EXPECT_TRUE(Has(file, "\n\n3 warnings, 0 errors were found!\n\n")) << file;
  EXPECT_TRUE(file.ends_with("\n")) << file;
  EXPECT_TRUE(Has(FTidy->LibraryMessages(), "line 3 column 5 - Warning: discarding unexpected </i>"));
  // A file that cannot be created changes nothing else.
  FTidy->SetErrorFile(folder.File("missing/errors.txt"));
  // The error file cannot be created, yet cleaning still gives its output.
  EXPECT_TRUE(Has(FTidy->CleanText("<p>x"), "<p>x</p>"));
}

struct TSummaryCase {
  // From the cases, the first count is errors and the second warnings: {1, 2, ...} gives "2
  // warnings, 1 error", with the singular and plural chosen per count.
  TRunSummaryFacts Facts;
  const char* Summary;
};

class RunSummaryText : public ::testing::TestWithParam<TSummaryCase> {};

TEST_P(RunSummaryText, CountsAndNotes) {
  // With 7 errors the note "Not all warnings/errors were shown" is added, and it is added too when
  // the fourth fact is false; when the fifth is false the advice about errors is added, each line
  // ended by the line-end fact.
  EXPECT_EQ(RunSummary(GetParam().Facts), GetParam().Summary);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunSummaryText,
    ::testing::Values(
        TSummaryCase{{0, 0, 6, true, true, "\n", "T"}, "No warnings or errors were found.\n\nT"},
        TSummaryCase{{0, 1, 6, true, true, "\n", ""}, "1 warning, 0 errors were found!\n\n"},
        TSummaryCase{{1, 2, 6, true, true, "\n", ""}, "2 warnings, 1 error were found!\n\n"},
        TSummaryCase{{7, 0, 6, true, true, "\n", ""},
                     "0 warnings, 7 errors were found! Not all warnings/errors were shown.\n\n"},
        TSummaryCase{{0, 2, 6, false, true, "\n", ""},
                     "2 warnings, 0 errors were found! Not all warnings/errors were shown.\n\n"},
        TSummaryCase{{1, 0, 6, true, false, "\r\n", "T"},
                     "0 warnings, 1 error were found!\r\n\r\nThis document has errors that must be "
                     "fixed before\r\nusing HTML Tidy to generate a tidied up version.\r\n\r\nT"}));

TEST(ReportLineText, ShowsPositionLevelAndVisibleText) {
  EXPECT_EQ(ReportLine(TidyWarning, 3, 5, "missing </b>"), "3,5: Warning: missing </b>");
  EXPECT_EQ(ReportLine(TidyInfo, 0, 0, "note"), "Info: note");
  EXPECT_EQ(ReportLine(TidyError, 0, 7, "x"), "0,7: Error: x");
  // Control characters, the C1 character U+0085 included, become a middle dot (C2 B7), while tab
  // and ä are kept.
  EXPECT_EQ(ReportLine(TidyFatal, 1, 1, "a\x01\tb\x1F" "c\xC2\x85" "d\xC3\xA4"),
            "1,1: Fatal Error: a\xC2\xB7\tb\xC2\xB7" "c\xC2\xB7" "d\xC3\xA4");
  const std::vector<std::pair<TidyReportLevel, const char*>> names = {
      {TidyInfo, "Info"}, {TidyWarning, "Warning"}, {TidyConfig, "Configuration"},
      {TidyAccess, "Accessibility"}, {TidyError, "Error"}, {TidyBadDocument, "Bad Document"},
      {TidyFatal, "Fatal Error"}};
  for (const auto& [level, name] : names) {
    EXPECT_EQ(ReportLevelName(level), name);
  }
}

// A type of its own, so EXPECT_THROW shows that the handler's exception reaches the caller as it
// was thrown.
struct THandlerFailure : std::exception {};

TEST_F(TidyTest, AFailingReportHandlerEndsTheRunCleanly) {
  TTempFolder folder;
  FTidy->SetErrorFile(folder.File("errors.txt"));
  int calls = 0;
  FTidy->OnReport = [&](TTidy*, TidyReportLevel, unsigned, unsigned, const NarrowString&) {
    ++calls;
    throw THandlerFailure();
  };
  // Raised inside a library call, and by one of the wrapper's own reports.
  EXPECT_THROW(FTidy->CleanText("<p>x</i>"), THandlerFailure);
  // The run ends at the first report: the handler is called only once.
  EXPECT_EQ(calls, 1);
  FTidy->SetOutputMode(omAuto);
  // In auto mode the wrapper's own detection report is the one that throws.
  EXPECT_THROW(FTidy->CleanText("<p>x</p>"), THandlerFailure);
  FTidy->OnReport = nullptr;
  FTidy->SetOutputMode(omHTML);
  // With the handler removed, the same object cleans normally: the failed runs left it usable.
  EXPECT_TRUE(Has(FTidy->CleanText("<p>x</i>"), "<p>x</p>"));
}

TEST_F(TidyTest, DeeplyNestedPagesAreRefused) {
  NarrowString deep;
  for (int i = 0; i < 100000; ++i) {
    deep += "<div>";
  }
  try {
    // 100000 nested divs exceed the limit named in the message and raise ETidyError instead of
    // giving output.
    FTidy->CleanText(deep);
    FAIL() << "no failure";
  } catch (const ETidyError& failure) {
    EXPECT_STREQ(failure.what(), "HTML nests deeper than 10000 levels.");
  }
  NarrowString nested;
  for (int i = 0; i < 2000; ++i) {
    nested += "<div>";
  }
  // 2000 levels are under the limit and are cleaned normally.
  EXPECT_TRUE(Has(FTidy->CleanText(nested + "x"), "x"));
}

} // namespace
} // namespace velmora::testing
