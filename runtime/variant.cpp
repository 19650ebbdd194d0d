/*
 * Converts and compares TVariant values by their kind: strings pass through unchanged, numbers and
 * Booleans are formatted, and an empty variant reads as "" and 0.
 */
#include "runtime/variant.h"

#include <utility>

#include "runtime/numbers.h"

namespace velmora {

NarrowString TVariant::AsString() && {
  // Moves FString out only for a string variant; every other kind is formatted by the const
  // overload.
  return FKind == vkString ? std::move(FString) : static_cast<const TVariant&>(*this).AsString();
}

NarrowString TVariant::AsString() const& {
  switch (FKind) {
  case vkString:
    return FString;
  case vkNumber:
    return FloatToStrGeneral(FNumber, 15);
  case vkBoolean:
    return FBoolean ? "True" : "False";
  case vkEmpty:
    break;
  }
  return NarrowString();
}

double TVariant::AsNumber() const {
  if (FKind == vkNumber) {
    return FNumber;
  }
  // Empty and string variants give 0: a string is never parsed.
  return FKind == vkBoolean && FBoolean ? 1 : 0;
}

bool TVariant::operator==(const TVariant& other) const {
  // Different kinds are never equal, so the string "1" differs from the number 1; two empty
  // variants are equal.
  if (FKind != other.FKind) {
    return false;
  }
  switch (FKind) {
  case vkString:
    return FString == other.FString;
  case vkNumber:
    return FNumber == other.FNumber;
  case vkBoolean:
    return FBoolean == other.FBoolean;
  case vkEmpty:
    break;
  }
  return true;
}

} // namespace velmora
