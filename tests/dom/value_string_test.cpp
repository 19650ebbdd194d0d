#include "dom/value_string.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "dom/dom_arena.h"

namespace velmora {
namespace {

// Each step starts from the value "abcdef" and may take its text from the value itself,
// which the value must survive whether it keeps its block or moves to a larger one.
struct TValueStep {
  const char* Name;
  void (*Apply)(TDomValueString& value);
  std::u16string_view Expected;
};

const TValueStep kSteps[] = {
    {"AssignShorter", [](TDomValueString& v) { v.assign(u"xy"); }, u"xy"},
    {"AssignEmpty", [](TDomValueString& v) { v.assign(u""); }, u""},
    {"AssignLonger", [](TDomValueString& v) { v.assign(u"0123456789abcdefghij"); },
     u"0123456789abcdefghij"},
    {"AssignOwnTail", [](TDomValueString& v) { v.assign(v.view().substr(2)); }, u"cdef"},
    {"AppendOwnValue", [](TDomValueString& v) { v.append(v.view()); }, u"abcdefabcdef"},
    {"AppendOwnValueTwice",
     [](TDomValueString& v) {
       v.append(v.view());
       v.append(v.view());
     },
     u"abcdefabcdefabcdefabcdef"},
    {"AppendNothing", [](TDomValueString& v) { v.append(u""); }, u"abcdef"},
    // Indentation longer than the block takes shared text, which every later change leaves.
    {"AssignIndentation", [](TDomValueString& v) { v.assign(u"\n            "); },
     u"\n            "},
    {"AppendToIndentation",
     [](TDomValueString& v) {
       v.assign(u"\n\t\t\t\t\t\t\t\t\t");
       v.append(u"x");
     },
     u"\n\t\t\t\t\t\t\t\t\tx"},
    {"AssignIndentationTail",
     [](TDomValueString& v) {
       v.assign(u"\n            ");
       v.assign(v.view().substr(10));
     },
     u"   "},
    {"IndentationThenOther",
     [](TDomValueString& v) {
       v.assign(u"\n            ");
       v.assign(u"0123456789abcdefghij");
       v.assign(u"\n            ");
       v.append(v.view());
     },
     u"\n            \n            "},
    {"MixedIndentationIsOwn", [](TDomValueString& v) { v.assign(u"\n \t          "); },
     u"\n \t          "},
};

// Values live in an arena, as the nodes that hold them do.
struct TArenaHolder {
  TDomArena* Arena = TDomArena::Create();
  ~TArenaHolder() { Arena->Release(); }
};

class ValueString : public ::testing::TestWithParam<TValueStep> {
protected:
  TArenaHolder FArena;
};

TEST_P(ValueString, HoldsWhatTheStepLeaves) {
  TDomRef block = 0;
  TDomValueString value(block, *FArena.Arena);
  EXPECT_TRUE(value.empty());
  EXPECT_EQ(value.view(), u"");
  value.assign(u"abcdef");
  GetParam().Apply(value);
  EXPECT_EQ(value.view(), GetParam().Expected);
  EXPECT_EQ(value.size(), GetParam().Expected.size());
}

INSTANTIATE_TEST_SUITE_P(Steps, ValueString, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.Name); });

// Indentation up to its longest, and other values up to their longest, share one block
// among the values that take them; a change to one leaves the others as they were.
TEST(ValueString, RepeatedValuesShareUpToTheirLongest) {
  TArenaHolder arena;
  const std::u16string indentation = u"\n" + std::u16string(255, u' ');
  const std::u16string shortValue(24, u'n');
  const std::pair<std::u16string, bool> cases[] = {
      {indentation, true}, {indentation + u' ', false}, {u"\n\t\t", true},
      {shortValue, true},  {shortValue + u'n', false},
  };
  for (const auto& [text, shared] : cases) {
    TDomRef firstBlock = 0;
    TDomRef secondBlock = 0;
    TDomRef thirdBlock = 0;
    TDomValueString first(firstBlock, *arena.Arena);
    TDomValueString second(secondBlock, *arena.Arena);
    TDomValueString third(thirdBlock, *arena.Arena);
    first.assign(text);
    second.assign(text);
    third.assign(text);
    second.append(u"!");
    EXPECT_EQ(first.view(), text);
    EXPECT_EQ(second.view(), text + u'!');
    EXPECT_EQ(first.view().data() == third.view().data(), shared) << text.size() << " units";
  }
}

TEST(ValueString, AppendingManyTimesKeepsEveryUnit) {
  TArenaHolder arena;
  TDomRef block = 0;
  TDomValueString value(block, *arena.Arena);
  std::u16string expected;
  for (int i = 0; i < 10000; ++i) {
    const char16_t unit = static_cast<char16_t>(u'a' + i % 26);
    value.append(std::u16string_view(&unit, 1));
    expected += unit;
  }
  EXPECT_EQ(value.view(), expected);
}

TEST(ValueString, GrowsByDoublingUpToTheLargestValue) {
  constexpr size_t kMax = TDomValueString::kMaxUnits;
  EXPECT_EQ(TDomValueString::GrownCapacity(5, 4), 8u);
  EXPECT_EQ(TDomValueString::GrownCapacity(100, 4), 100u);
  // A value of 2^31 units still takes one more: the doubled room is capped, not refused.
  EXPECT_EQ(TDomValueString::GrownCapacity((size_t{1} << 31) + 1, size_t{1} << 31), kMax);
  EXPECT_EQ(TDomValueString::GrownCapacity(kMax, kMax - 4), kMax);
}

} // namespace
} // namespace velmora
