// The record lines of velmora-xml: every problem is reported with its kind and severity,
// in the file it stands in, at its own line and column, with a message that names what it
// is about.

#include <gtest/gtest.h>

#include <sstream>

#include "cli/xml_tool.h"
#include "tests/support/temp_folder.h"

namespace velmora::testing {
namespace {

// One input file of a case. In every case here Bytes views a string literal, which lives as long
// as the program, so the cases hold it without a copy. It may hold bytes such as \xff that no
// decoder accepts.
struct TFile {
  // The name is relative to the case's folder, and files refer to each other by it, as bad3.xml
  // does with SYSTEM 'bad3.dtd'.
  const char* Name;
  std::string_view Bytes;
};

struct TRecordCase {
  // Each INSTANTIATE_TEST_SUITE_P lambda turns this into the gtest name of the case, so it must be
  // unique within its suite and hold only letters, digits and underscores.
  const char* Name;
  // The others are reached only through references inside these files, such as an external subset,
  // a SYSTEM entity or an external parameter entity, by their names relative to the folder.
  std::vector<TFile> Files; // the first is the one named on the command line
  // Holds the subcommand and its options only; the test appends the path of the first file as the
  // last argument.
  std::vector<NarrowString> Command;
  // One line per record; "$/" stands for the folder the files are in.
  std::string Expected;
};

// gtest finds this overload by argument-dependent lookup and uses it to show a parameter in
// failure messages. Printing only Name keeps those lines short instead of dumping the vectors and
// views.
void PrintTo(const TRecordCase& c, std::ostream* out) {
  *out << c.Name;
}

// Has no state of its own: every input reaches the test through GetParam.
class RecordLines : public ::testing::TestWithParam<TRecordCase> {};

// Writes the case's files and runs the tool on the first one. The whole output, with "$/"
// expanded, must equal Expected, so an extra, missing or reordered record fails the case.
TEST_P(RecordLines, NameKindSourceAndPlace) {
  // gtest keeps the parameter alive for the whole test, so a reference is enough.
  const TRecordCase& c = GetParam();
  // Each case gets a fresh folder, so names such as a.xml can repeat across cases without one case
  // reading another's file.
  TTempFolder folder;
  // Every file is written before the tool runs, because the first file's references to the others
  // are resolved while it is read.
  for (const TFile& file : c.Files) {
    folder.WriteFile(file.Name, file.Bytes);
  }
  // A copy, so the shared prefixes kCheck, kCheckExternal and kValidate stay unchanged for the
  // other cases.
  std::vector<NarrowString> arguments = c.Command;
  // Files must not be empty: front() on an empty vector is undefined.
  arguments.push_back(folder.File(c.Files.front().Name));
  std::ostringstream out, err;
  // The exit status is not checked here; these cases look only at the text of the records.
  RunXmlTool(arguments, out, err);
  std::string expected;
  // Builds the expected text by replacing each two-character "$/" with folder.File(""). For
  // example "$/a.xml:3:1" becomes folder.File("") followed by "a.xml:3:1". The folder path is
  // known only at run time, which is why the cases cannot spell it out.
  for (size_t i = 0; i < c.Expected.size(); ++i) {
    // compare() clamps the length near the end. At the last index it compares one character, which
    // never equals "$/", and it reads nothing past the end.
    if (c.Expected.compare(i, 2, "$/") == 0) {
      expected += folder.File("");
      // Together with the loop's own ++i, this steps over both the '$' and the '/'.
      ++i;
    } else {
      // Any other character, including a '$' not followed by '/', is copied unchanged.
      expected += c.Expected[i];
    }
  }
  // Stdout and stderr are compared as one text, stdout first, so Expected never says which stream
  // a record went to. Its lines must still list every stdout record before any stderr record.
  EXPECT_EQ(out.str() + err.str(), expected);
}

// Command prefixes shared by the cases. The "--external" form also reads the files a document
// refers to, which cases such as external_subset and external_entity need.
const std::vector<NarrowString> kCheck{"check"};
const std::vector<NarrowString> kCheckExternal{"check", "--external"};
// validate also reports validity problems with severity "error". The case in_the_external_subset
// shows that it reads a.dtd without --external.
const std::vector<NarrowString> kValidate{"validate"};

// Entity declarations refer to each other in chains: a cycle is reported once, at the
// declaration that closes it; a chain without one is no problem, however it is used.
INSTANTIATE_TEST_SUITE_P(
    EntityChains, RecordLines,
    ::testing::Values(TRecordCase{"chain",
                                  {{"a.xml", "<!DOCTYPE a [<!ENTITY e0 'x'><!ENTITY e1 '&e0;&e0;'>"
                                             "<!ENTITY e2 '&e1;'>]><a>&e2;</a>"}},
                                  kCheck,
                                  ""},
                      TRecordCase{"cycle",
                                  {{"a.xml", "<!DOCTYPE a [<!ENTITY a '&b;'>\n<!ENTITY c '&a;'>\n"
                                             "<!ENTITY b '&c;'>]><a/>"}},
                                  kCheck,
                                  "$/a.xml:3:1: fatal: recursive entity 'b' [ekRecursiveEntity]\n"},
                      TRecordCase{
                          "self",
                          {{"a.xml", "<!DOCTYPE a [<!ENTITY x 'y'>\n  <!ENTITY a 'x&a;'>]><a/>"}},
                          kCheck,
                          "$/a.xml:2:3: fatal: recursive entity 'a' [ekRecursiveEntity]\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Reading a DTD never fails without saying why.
INSTANTIATE_TEST_SUITE_P(
    CharacterReferencesInEntityValues, RecordLines,
    ::testing::Values(
        TRecordCase{"nul",
                    {{"a.xml", "<!DOCTYPE a [<!ENTITY e \"&#0;\">]><a/>"}},
                    kCheck,
                    "$/a.xml:1:14: fatal: '&#0;' is not a valid character reference "
                    "[ekInvalidCharRef]\n"},
        TRecordCase{"surrogate",
                    {{"a.xml", "<!DOCTYPE a [\n<!ENTITY e 'a&#xD800;'>]><a/>"}},
                    kCheck,
                    "$/a.xml:2:1: fatal: '&#xD800;' is not a valid character reference "
                    "[ekInvalidCharRef]\n"},
        TRecordCase{"beyond_unicode",
                    {{"a.xml", "<!DOCTYPE a [<!ENTITY e '&#x110000;'>]><a/>"}},
                    kCheck,
                    "$/a.xml:1:14: fatal: '&#x110000;' is not a valid character reference "
                    "[ekInvalidCharRef]\n"},
        TRecordCase{"last_code_point",
                    {{"a.xml", "<!DOCTYPE a [<!ENTITY e '&#x10FFFF;'>]><a>&e;</a>"}},
                    kCheck,
                    ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// A record from another file than the document is shown with that file's name and its
// place there; what an internal parameter entity holds stands where it was referenced.
INSTANTIATE_TEST_SUITE_P(
    OtherSources, RecordLines,
    ::testing::Values(
        TRecordCase{"external_subset",
                    {{"bad3.xml", "<!DOCTYPE a SYSTEM 'bad3.dtd'>\n<a/>\n"},
                     {"bad3.dtd", "<!ELEMENT a ANY>\n\n<!ELEMENT b (c,d|e)>\n"}},
                    kCheckExternal,
                    "$/bad3.dtd:3:1: fatal: invalid content model near '|' "
                    "[ekInvalidContentModel]\n"},
        TRecordCase{"external_parameter_entity",
                    {{"q.xml", "<!DOCTYPE a SYSTEM 'q.dtd'><a/>"},
                     {"q.dtd", "<!ENTITY % q SYSTEM 'q.ent'>\n%q;\n"},
                     {"q.ent", "<!ELEMENT a ANY>\n <!ELEMENT b (c,d|e)>"}},
                    kCheckExternal,
                    "$/q.ent:2:2: fatal: invalid content model near '|' "
                    "[ekInvalidContentModel]\n"},
        TRecordCase{"internal_parameter_entity",
                    {{"p.xml", "<!DOCTYPE a [<!ENTITY % p '<!ELEMENT b (c,d|e)>'>\n %p;]><a/>"}},
                    kCheck,
                    "$/p.xml:2:2: fatal: invalid content model near '|' "
                    "[ekInvalidContentModel]\n"},
        TRecordCase{"external_entity",
                    {{"e.xml", "<!DOCTYPE a [<!ENTITY e SYSTEM 'e.ent'>]>\n<a>&e;</a>"},
                     {"e.ent", "x\n  </b>"}},
                    kCheckExternal,
                    "$/e.ent:2:5: fatal: end tag 'b' does not match the open element "
                    "[ekEndTagMismatch]\n"
                    "$/e.xml:2:5: fatal: the replacement text of entity 'e' is not well-formed "
                    "[ekMalformedReplacementText]\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A byte that cannot be decoded is reported where it stands, also deep in a long text and
// among the first characters of a file without a declaration.
INSTANTIATE_TEST_SUITE_P(
    UndecodableBytes, RecordLines,
    ::testing::Values(
        TRecordCase{"end_of_a_long_text",
                    {{"a.xml", "<a>\nline\nline\nline\nline\n  \xff</a>"}},
                    kCheck,
                    "$/a.xml:6:3: fatal: character not allowed here, or bytes that cannot be "
                    "decoded [ekInvalidCharacter]\n"},
        TRecordCase{"in_a_tag",
                    {{"a.xml", "<a\xff/>"}},
                    kCheck,
                    "$/a.xml:1:3: fatal: character not allowed here, or bytes that cannot be "
                    "decoded [ekInvalidCharacter]\n"},
        TRecordCase{"in_the_subset",
                    {{"a.xml", "<!DOCTYPE a [\n<!-- \xff -->]><a/>"}},
                    kCheck,
                    "$/a.xml:2:6: fatal: character not allowed here, or bytes that cannot be "
                    "decoded [ekInvalidCharacter]\n"},
        TRecordCase{"first_byte",
                    {{"a.xml", "\xff<a/>"}},
                    kCheck,
                    "$/a.xml:1:1: fatal: the encoding contradicts the byte-order mark, or the "
                    "first characters cannot be decoded [ekInputEncodingError]\n"},
        TRecordCase{"after_the_declaration",
                    {{"a.xml", "<?xml version='1.0' encoding='UTF-8'?>\xff<a/>"}},
                    kCheck,
                    "$/a.xml:1:39: fatal: the encoding contradicts the byte-order mark, or the "
                    "first characters cannot be decoded [ekInputEncodingError]\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Problems of the declaration itself are reported at the declaration.
INSTANTIATE_TEST_SUITE_P(
    Declarations, RecordLines,
    ::testing::Values(
        TRecordCase{"unknown_encoding",
                    {{"a.xml", "<?xml version='1.0' encoding='nope'?><a/>"}},
                    kCheck,
                    "$/a.xml:1:1: fatal: the declared encoding is not supported "
                    "[ekEncodingNotSupported]\n"},
        TRecordCase{"contradicts_the_mark",
                    {{"a.xml", "\xef\xbb\xbf<?xml version='1.0' encoding='UTF-16'?><a/>"}},
                    kCheck,
                    "$/a.xml:1:1: fatal: the encoding contradicts the byte-order mark, or the "
                    "first characters cannot be decoded [ekInputEncodingError]\n"},
        TRecordCase{"malformed",
                    {{"a.xml", "<?xml version='1.0' standalone='maybe'?><a/>"}},
                    kCheck,
                    "$/a.xml:1:1: fatal: malformed XML declaration [ekInvalidXmlDeclaration]\n"},
        TRecordCase{"version_1_1",
                    {{"a.xml", "<?xml version='1.1'?><a/>"}},
                    kCheck,
                    "$/a.xml:1:1: fatal: XML version other than 1.0 [ekUnsupportedVersion]\n"},
        TRecordCase{"text_declaration_of_a_subset",
                    {{"a.xml", "<!DOCTYPE a SYSTEM 'a.dtd'><a/>"},
                     {"a.dtd", "<?xml version='1.0' standalone='yes'?><!ELEMENT a ANY>"}},
                    kCheckExternal,
                    "$/a.dtd:1:1: fatal: malformed text declaration [ekInvalidTextDeclaration]\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A problem of a declaration found by validation is reported once, where the declaration
// stands.
INSTANTIATE_TEST_SUITE_P(
    ValidityOfDeclarations, RecordLines,
    ::testing::Values(
        TRecordCase{"idref_default",
                    {{"a.xml", "<!DOCTYPE a [<!ELEMENT a EMPTY>\n<!ATTLIST a x IDREF '1x'>]>\n"
                               "<a/>"}},
                    kValidate,
                    "$/a.xml:2:1: error: default value '1x' does not fit its attribute type "
                    "[ekInvalidDefaultValue]\n"},
        TRecordCase{"in_the_external_subset",
                    {{"a.xml", "<!DOCTYPE a SYSTEM 'a.dtd'><a/>"},
                     {"a.dtd", "<!ELEMENT a EMPTY>\n<!ATTLIST a\n  x ID 'i'>"}},
                    kValidate,
                    "$/a.dtd:2:1: error: ID attribute 'x' must be declared #IMPLIED or "
                    "#REQUIRED [ekInvalidIdDefault]\n"},
        TRecordCase{"undeclared_notation",
                    {{"a.xml", "<!DOCTYPE a [<!ELEMENT a EMPTY>\n\n"
                               "<!ENTITY e SYSTEM 'e.gif' NDATA gif>]><a/>"}},
                    kValidate,
                    "$/a.xml:3:1: error: notation 'gif' is not declared [ekUndeclaredNotation]\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Every message names what it is about.
INSTANTIATE_TEST_SUITE_P(
    Subjects, RecordLines,
    ::testing::Values(
        TRecordCase{"undeclared_parameter_entity",
                    {{"a.xml", "<!DOCTYPE a [<!ENTITY % p 'x'> %q; ]><a/>"}},
                    kCheckExternal,
                    "$/a.xml:1:32: error: parameter entity 'q' is not declared [ekUndeclaredPE]\n"},
        TRecordCase{"declared_again",
                    {{"a.xml", "<!DOCTYPE a [<!ENTITY % p 'x'>\n<!ENTITY % p 'y'>]><a/>"}},
                    kCheck,
                    "$/a.xml:2:1: warning: parameter entity 'p' is declared again; the first "
                    "declaration holds [ekDuplicatePEDecl]\n"},
        TRecordCase{"recursive_parameter_entity",
                    {{"a.xml", "<!DOCTYPE a [<!ENTITY % a '&#37;a;'>\n %a;]><a/>"}},
                    kCheck,
                    "$/a.xml:2:2: fatal: recursive entity 'a' [ekRecursiveEntity]\n"},
        TRecordCase{
            "invalid_name",
            {{"a.xml", "<!DOCTYPE a SYSTEM 'a.dtd'><a/>"}, {"a.dtd", "<!ELEMENT a ANY>\n%1x;"}},
            kCheckExternal,
            "$/a.dtd:2:1: fatal: '1x' is not a valid parameter-entity name "
            "[ekInvalidPEName]\n"},
        TRecordCase{"reference_in_markup",
                    {{"a.xml", "<!DOCTYPE a [<!ENTITY % p 'x'><!ELEMENT a %p;>]><a/>"}},
                    kCheck,
                    "$/a.xml:1:31: fatal: reference to parameter entity 'p' inside a "
                    "declaration of the internal subset [ekPERefInMarkup]\n"},
        TRecordCase{"external_subset_not_found",
                    {{"a.xml", "<!DOCTYPE a SYSTEM 'none.dtd'><a/>"}},
                    kValidate,
                    "$/a.xml:0:0: error: external subset 'none.dtd' cannot be opened (File "
                    "\"$/none.dtd\" not found.) [ekExtSubsetNotFound]\n"
                    "$/a.xml:1:32: error: element 'a' is not declared [ekUndeclaredElement]\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace velmora::testing
