// Finding text in a document: the text of its text items searched as one running text per
// paragraph, so a match may run across items of different styles; a line start and every
// non-text item (picture, line) stand between texts and are never part of a match.
//
// Case-insensitive matching folds letters of the Latin (Basic Latin, Latin-1, Latin
// Extended-A), Greek and Cyrillic alphabets to lower case one code point at a time; other
// characters match only themselves. Whole-word matching asks for a line start, a non-text item,
// the document's edge or one of the document's word delimiters (Delimiters of the viewer) on
// both sides of the match. Item texts are read as UTF-8; a byte that does not start a valid
// UTF-8 character is a character of its own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/KDSet.h"

namespace kd {

class TCustomKDData;

enum TKDSearchOption {
  kdsoBackward,   // the last match that ends at or before the starting position
  kdsoMatchCase,  // letters must match in case
  kdsoWholeWord,  // the match must be a whole word (see above)
  kdsoWrap        // nothing found up to the end (the start): search from the start (the end)
};
using TKDSearchOptions = TSet<TKDSearchOption, uint8_t>;

// A range of item positions (text: 1 .. length + 1), from start to end.
struct TKDTextRange {
  int32_t StartItemNo = -1, StartOffset = 0;
  int32_t EndItemNo = -1, EndOffset = 0;
};

// Searches What in Doc from the item position (FromItemNo, FromOffset): forward, the first match
// that starts at or after it; backward, the last match that ends at or before it. FromItemNo -1
// starts at the top (forward) or the end (backward). False when nothing is found or What is
// empty; Found is then left as it was.
bool FindText(const TCustomKDData& Doc, const std::string& What, TKDSearchOptions Options,
              int32_t FromItemNo, int32_t FromOffset, TKDTextRange& Found);

}  // namespace kd
