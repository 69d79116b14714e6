// Register and feature information pages of the chip model: the register
// page with its bit diagram (full, or brief for the SET prompt), the feature
// page with its source expression, value lines and possible values, and the
// feature description. They only read the model; a live model shows the
// chip's values at the moment of the call. Nothing here prints.
#pragma once
#include <cstdint>
#include <string>

class ChipDefBase;

namespace chipdef {

// Fills `out` with the page of register `index` (a list position with
// useHclList). Every line begins with `linePrefix` and lines are separated by
// `lineEnd` (either may be null); `columns` is the page width. An unknown
// register appends "REG[..h] does not exist for this chip." instead.
void GetRegisterInfo(ChipDefBase& chip, uint32_t index, std::string& out, bool useHclList, const char* linePrefix,
                     const char* lineEnd, int columns, bool brief);

// Replaces `out` with the page of the feature `name`. With `withColumn` every
// line carries the left column of bit range and overlap marks (as on the
// register page).
void GetFeatureInfo(ChipDefBase& chip, const char* name, std::string& out, const char* linePrefix,
                    const char* lineEnd, bool withColumn, int columns);

// The feature's DESC; for a part feature without one, a sentence naming the
// part and its parent; else empty.
std::string GetFeatureDescription(ChipDefBase& chip, const char* name);

// The four-letter word of a feature type ("NUMB", "ADDR", ...); "" for none.
const char* FeatureTypeWord(int type);

}  // namespace chipdef
