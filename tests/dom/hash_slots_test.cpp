// The flat hash index under attribute maps and name tables: every entry stays findable after
// removals anywhere in a run of colliding slots, also where the run wraps past the last slot.

#include <gtest/gtest.h>

#include <map>

#include "dom/hash_slots.h"

namespace velmora::testing {
namespace {

// Entries are (hash, ref) pairs; a ref is found when its own entry matches.
uint32_t FindRef(const TDomHashSlots& slots, uint32_t hash, uint32_t ref) {
  return slots.Find(hash, [&](uint32_t candidate) { return candidate == ref; });
}

struct TSlotsCase {
  const char* Name;
  std::vector<std::pair<uint32_t, uint32_t>> Added;
  std::vector<std::pair<uint32_t, uint32_t>> Removed;
};

// The first table has 16 slots: hashes 14 and 15 and their neighbours run past its end.
const TSlotsCase kSlotsCases[] = {
    {"RunWrapsAndItsHeadGoes", {{15, 1}, {15, 2}, {14, 3}, {0, 4}, {15, 5}}, {{15, 1}}},
    {"MiddleOfWrappedRunGoes", {{15, 1}, {15, 2}, {14, 3}, {0, 4}, {15, 5}}, {{15, 2}, {0, 4}}},
    {"EntryAtHomeAfterRunStays", {{14, 1}, {14, 2}, {15, 3}, {1, 4}, {0, 5}}, {{14, 1}}},
    {"SameHashOtherRefs", {{7, 1}, {7, 2}, {7, 3}}, {{7, 2}, {7, 9}}},
    {"AllGo", {{3, 1}, {19, 2}, {35, 3}}, {{19, 2}, {3, 1}, {35, 3}}},
};

class HashSlots : public ::testing::TestWithParam<TSlotsCase> {};

TEST_P(HashSlots, RemovalKeepsEveryOtherEntryFindable) {
  TDomHashSlots slots;
  std::map<uint32_t, uint32_t> model; // ref -> hash
  for (const auto& [hash, ref] : GetParam().Added) {
    slots.Add(hash, ref);
    model[ref] = hash;
  }
  for (const auto& [hash, ref] : GetParam().Removed) {
    const bool present = model.contains(ref) && model[ref] == hash;
    EXPECT_EQ(slots.Remove(hash, ref), present) << ref;
    model.erase(ref);
  }
  EXPECT_EQ(slots.Size(), model.size());
  for (const auto& [ref, hash] : model) {
    EXPECT_EQ(FindRef(slots, hash, ref), ref) << ref;
  }
  for (const auto& [hash, ref] : GetParam().Removed) {
    EXPECT_EQ(FindRef(slots, hash, ref), 0u) << ref;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HashSlots, ::testing::ValuesIn(kSlotsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(HashSlotsModel, LongMixOfAdditionsAndRemovalsAgreesWithAMap) {
  TDomHashSlots slots;
  std::map<uint32_t, uint32_t> model;
  uint32_t state = 12345;
  const auto next = [&] { return state = state * 1103515245u + 12345u; };
  for (uint32_t step = 1; step <= 20000; ++step) {
    // Few distinct hashes, spread over the whole word: long runs that wrap.
    const uint32_t hash = (next() >> 16) % 13 * 0x13579bdu;
    if (!model.empty() && next() % 3 == 0) {
      auto victim = model.lower_bound(next() % (step + 1));
      if (victim == model.end()) {
        victim = model.begin();
      }
      ASSERT_TRUE(slots.Remove(victim->second, victim->first));
      model.erase(victim);
    } else {
      slots.Add(hash, step);
      model[step] = hash;
    }
  }
  ASSERT_EQ(slots.Size(), model.size());
  for (const auto& [ref, hash] : model) {
    ASSERT_EQ(FindRef(slots, hash, ref), ref);
  }
  size_t visited = 0;
  slots.ForEach([&](uint32_t ref) { visited += model.contains(ref) ? 1 : 0; });
  EXPECT_EQ(visited, model.size());
}

} // namespace
} // namespace velmora::testing
