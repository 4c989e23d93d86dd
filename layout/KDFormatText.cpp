// Formatting of text: runs broken into line parts at spaces and at the breaks the Unicode rules
// add, justified paragraphs as word runs,
// and the start of a new line (trailing space, soft hyphen, indents, paragraph spacing).
#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "document/KDUtf8.h"
#include "layout/KDClusters.h"
#include "layout/KDFormatter.h"
#include "layout/KDLineBreaks.h"
#include "layout/KDMeasure.h"

namespace kd {

void TKDFormatter::SelectTextStyle(int32_t i, int32_t StyleNo) {
  if (StyleNo == State.CurStyleNo && curEntry_ != nullptr) return;
  State.FontCache->LastStyleNo = State.CurStyleNo;
  // Styles change every few words in some documents: the reading order is asked for once per
  // paragraph style, not on every change.
  const int32_t paraNo = Item(i)->ParaNo;
  if (paraNo != bidiParaNo_ || !bidiKnown_) {
    bidiMode_ = Data_.BiDiModeOfPara(paraNo);
    bidiParaNo_ = paraNo;
    bidiKnown_ = true;
  }
  State.FontCache->CurrentBiDiMode = bidiMode_;
  TKDFontInfoCacheItem* e = State.FontCache->GetEntry(StyleNo);
  curEntry_ = e;
  State.CurStyleNo = StyleNo;
  State.Canvas = e->Canvas;
  State.TextAscent = e->Metrics.tmAscent;
  State.TextDescent = e->Metrics.tmDescent;
  State.VShift = e->VerticalOffset;
  const TFontInfo& fi = *e->TextStyle;  // the style's own (or the fallback for another number)
  if (fi.CharSpacing != 0 && R_.ScreenPpiX != R_.DevicePpiX &&
      Data_.BiDiModeOfItem(i) == kdbdUnspecified)
    State.Canvas->SetTextCharacterExtra(SX(fi.CharSpacing));
  curExtra_ = State.Canvas->TextCharacterExtra();
}

void TKDFormatter::ForgetTextStyle() {
  State.CurStyleNo = -1;
  curEntry_ = nullptr;
}

TKDFontInfoCacheItem* TKDFormatter::EntryFor(int32_t StyleNo) {
  if (StyleNo == State.CurStyleNo && curEntry_ != nullptr) return curEntry_;
  State.FontCache->LastStyleNo = State.CurStyleNo;
  return State.FontCache->GetEntry(StyleNo);
}

void TKDFormatter::RestoreTextStyle(int32_t Applied) {
  if (State.CurStyleNo < 0 || Applied == State.CurStyleNo) return;
  // The canvas of the current style may now hold another font: ask the cache again, telling it
  // which style was applied last.
  State.FontCache->LastStyleNo = Applied;
  curEntry_ = State.FontCache->GetEntry(State.CurStyleNo);
  State.Canvas = curEntry_->Canvas;
  // The character spacing the current style was selected with goes back too.
  if (State.Canvas->TextCharacterExtra() != curExtra_)
    State.Canvas->SetTextCharacterExtra(curExtra_);
}

TSize TKDFormatter::Measure(TCanvas& Canvas, const std::string& Text, int32_t From, int32_t Count) {
  part_.assign(Text, static_cast<size_t>(From), static_cast<size_t>(Count));
  return Canvas.TextExtent(part_, Count);
}

int32_t TKDFormatter::Fit(const std::string& D, int32_t From, int32_t L, int32_t Avail,
                          const TParaInfo& Para) {
  TKDFitState fs;
  fs.MaxLineChars = State.MaxLineChars;
  fs.LineChars = State.LineChars;
  fs.NoWrap = Para.Options.Contains(kdpaoNoWrap);
  fs.WordWrapOn = State.WordWrapOn;
  const std::string_view run(D.data() + From, static_cast<size_t>(L));
  if (!fs.Wraps()) return FitChars(*State.Canvas, run, Avail, fs);
  // The fit of a long run is decided within its first few line widths: offer a prefix that
  // likely overflows Avail, doubled while all of it fits (glyphs far narrower than the font's
  // average, such as Arabic from a fallback face), and look at the whole run only when the
  // prefix reaches its end. The answer is the same (extents grow with the prefix), and a line
  // costs about what its own text costs instead of the paragraph's whole tail.
  const int32_t charW = std::max(1, curEntry_ != nullptr ? curEntry_->Metrics.tmAveCharWidth : 1);
  const bool knownStart =
      runShaped_ &&
      (From == runStart_ || runExtents_[static_cast<size_t>(From - runStart_ - 1)] >= 0);
  for (int64_t guess = 2 * (static_cast<int64_t>(Avail) / charW + 1) + 16; guess < L; guess *= 2) {
    int32_t p = utf8::CharStart(run, static_cast<int32_t>(guess));
    // A shaped prefix ends where the run's shaping gives its width (the next word end, looked
    // for up to the next doubling), so that the prefix is not shaped again by itself only to
    // learn that it overflows.
    if (knownStart) {
      const int32_t limit = static_cast<int32_t>(std::min<int64_t>(L, 2 * guess));
      int32_t q = p;
      while (q < limit && ShapedExtent(From, q) < 0) ++q;
      if (q < limit || q == L) p = q;
    }
    if (p >= L) break;
    if (p <= 0) continue;
    const std::string_view prefix = run.substr(0, static_cast<size_t>(p));
    const int32_t n = runShaped_ ? FitAtBreaks(prefix, From, Avail, fs)
                                 : FitChars(*State.Canvas, prefix, Avail, fs);
    if (n < p) return n;
  }
  return runShaped_ ? FitAtBreaks(run, From, Avail, fs) : FitChars(*State.Canvas, run, Avail, fs);
}

int32_t TKDFormatter::FitAtBreaks(std::string_view run, int32_t From, int32_t Avail,
                                  const TKDFitState& fs) {
  // A shaped run measures a part from the run's one shaping where the part's ends do not cut
  // the shaping (before a space, at most breaks the Unicode rules allow), and measures the part
  // by itself elsewhere (inside a joined word). The line breaks at the last such place that
  // fits, which is where FitChars and the break search would put it (extents grow with the
  // prefix); only when none fits is the run searched cluster by cluster, to cut a word longer
  // than the line or to move it on.
  const int32_t len = static_cast<int32_t>(run.size());
  if (fs.MaxLineChars > 0) return FitChars(*State.Canvas, run, Avail, fs);
  fitText_.clear();
  const auto widthOf = [&](int32_t b) {
    const int32_t w = ShapedExtent(From, b);
    if (w >= 0) return w;
    if (fitText_.empty()) fitText_.assign(run);
    return State.Canvas->TextExtent(fitText_, b).cx;
  };
  if (widthOf(len) <= Avail) return len;
  // The places in order; the first that does not fit ends the walk.
  const int32_t rel = From - runStart_;
  auto extra = std::lower_bound(runBreaks_.begin(), runBreaks_.end(), rel + 1);
  int32_t last = -1;
  for (int32_t k = 1; k < len; ++k) {
    bool breaks = run[static_cast<size_t>(k)] == ' ';
    for (; extra != runBreaks_.end() && *extra - rel <= k; ++extra) breaks |= *extra - rel == k;
    if (!breaks) continue;
    if (widthOf(k) > Avail) break;
    last = k;
  }
  if (last >= 0) return last;
  return FitChars(*State.Canvas, run, Avail, fs);
}

int32_t TKDFormatter::ShapedExtent(int32_t From, int32_t Count) const {
  if (Count <= 0) return 0;
  const int32_t rel = From - runStart_;
  const int32_t base = rel > 0 ? runExtents_[static_cast<size_t>(rel - 1)] : 0;
  const int32_t end = runExtents_[static_cast<size_t>(rel + Count - 1)];
  return base < 0 || end < 0 ? -1 : end - base;
}

TKDFormatter::TAdvances& TKDFormatter::AdvancesOfCurrentStyle() {
  // By style number where the entry is that style's own (the usual case, no hashing), else by
  // entry.
  const int32_t no = State.CurStyleNo;
  TAdvancesSlot* bySlot = nullptr;
  if (no >= 0 && no < Style_.TextStyles->Count()) {
    if (advancesByStyle_.size() <= static_cast<size_t>(no))
      advancesByStyle_.resize(static_cast<size_t>(no) + 1);
    bySlot = &advancesByStyle_[static_cast<size_t>(no)];
    if (bySlot->Entry != nullptr && bySlot->Entry != curEntry_) bySlot = nullptr;
  }
  std::unique_ptr<TAdvances>& slot = bySlot ? bySlot->Advances : advances_[curEntry_];
  if (bySlot) bySlot->Entry = curEntry_;
  // The same style may be measured with another character spacing later in the pass (it is
  // set for items without a reading order only): the advances are taken again then.
  const int32_t extra = State.Canvas->TextCharacterExtra();
  if (slot == nullptr || slot->Extra != extra) {
    slot = std::make_unique<TAdvances>();
    slot->Extra = extra;
    for (int32_t c = 0; c < 128; ++c)
      slot->Ascii[static_cast<size_t>(c)] =
          State.Canvas->TextExtent(std::string(1, static_cast<char>(c)), 1).cx;
    // Runs may be measured character by character only where the canvas says it measures a
    // run as the sum of its characters (no kerning); checked again on pairs that kern in most
    // faces.
    static const std::string probe = "AVAWATToYaff.,";
    const TSize whole = State.Canvas->TextExtent(probe);
    int32_t sum = 0;
    for (char c : probe) sum += slot->Ascii[static_cast<unsigned char>(c)];
    slot->Additive = State.Canvas->MeasuresBySummedAdvances() && whole.cx == sum;
    slot->Height = whole.cy;
  }
  return *slot;
}

namespace {

// Whether every byte of p[0 .. n) is printable ASCII (0x20 to 0x7E), eight bytes at a time.
bool PrintableAscii(const unsigned char* p, int32_t n) {
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  int32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    uint64_t x;
    std::memcpy(&x, p + k, 8);
    // A byte below 0x20, or at 0x7F and above (0x7F + 1 carries into the high bit).
    const uint64_t below = (x - 0x20 * ones) & ~x & highs;
    const uint64_t above = (x + 0x01 * ones) | x;
    if ((below | (above & highs)) != 0) return false;
  }
  for (; k < n; ++k)
    if (static_cast<unsigned char>(p[k] - 0x20) >= 0x5F) return false;
  return true;
}

}  // namespace

void TKDFormatter::PrepareRun(const std::string& D, int32_t o, int32_t L) {
  runMeasured_ = false;
  runPrintable_ = false;
  runShaped_ = false;
  TAdvances& adv = AdvancesOfCurrentStyle();
  if (!adv.Additive) return;
  runExtents_.resize(static_cast<size_t>(L));
  runStart_ = o;
  runHeight_ = adv.Height;
  // ASCII text from the table of advances; other text through the canvas's own fit, once.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(D.data()) + o;
  const int32_t* table = adv.Ascii.data();
  int32_t* ext = runExtents_.data();
  // Printable ASCII (the common case) is summed without per-character decisions; a run with
  // other bytes is summed again with checks.
  const bool printable = PrintableAscii(p, L);
  runPrintable_ = printable;
  int32_t w = 0;
  bool ascii = true;
  if (printable) {
    // Unrolled: the running sum is one chain of additions anyway, the loop's own counting and
    // testing is paid once per four characters.
#pragma GCC unroll 4
    for (int32_t k = 0; k < L; ++k) {
      w += table[p[k]];
      ext[k] = w;
    }
  }
  for (int32_t k = 0; !printable && k < L; ++k) {
    const unsigned char c = p[k];
    if (c >= 0x80) {
      ascii = false;
      break;
    }
    w += table[c];
    ext[k] = w;
  }
  if (!ascii) {
    const std::string* run = &D;
    if (o != 0 || L != static_cast<int32_t>(D.size())) {
      part_.assign(D, static_cast<size_t>(o), static_cast<size_t>(L));
      run = &part_;
    }
    // Shaped text is shaped once; a part measures from that shaping where its ends do not
    // cut it, by itself elsewhere (a part's letters join among themselves only).
    if (State.Canvas->ShapedExtents(*run, L, runExtents_)) {
      runShaped_ = true;
      return;
    }
    State.Canvas->TextExtentFit(*run, L, INT32_MAX, nullptr, &runExtents_);
    if (static_cast<int32_t>(runExtents_.size()) != L) return;
    // A part's extent is the difference of the run's extents only when every character is
    // well formed: a malformed or cut sequence may measure otherwise at the end of a part than
    // inside the run.
    const std::string_view v(*run);
    for (int32_t k = 0; k < L;) {
      const int32_t len = std::max(1, utf8::CharLength(v, k));
      if (!utf8::IsWellFormed(v, k, len)) return;
      k += len;
    }
  }
  runMeasured_ = true;
}

TSize TKDFormatter::RunExtent(int32_t From, int32_t Count) const {
  const int32_t rel = From - runStart_;
  const int32_t base = rel > 0 ? runExtents_[static_cast<size_t>(rel - 1)] : 0;
  return {runExtents_[static_cast<size_t>(rel + Count - 1)] - base, runHeight_};
}

int32_t TKDFormatter::FitRun(const std::string& D, int32_t From, int32_t L, int32_t Avail) {
  // FitChars's own search, each extent read from the run's instead of measured: the same
  // probes give the same answer, zero-width characters and exact fits included.
  TKDFitState fs;
  fs.MaxLineChars = State.MaxLineChars;
  fs.LineChars = State.LineChars;
  const int32_t* ext = runExtents_.data() + (From - runStart_);
  const int32_t base = From > runStart_ ? ext[-1] : 0;
  const std::string_view part(D.data() + From, static_cast<size_t>(L));
  const auto extentOf = [&](int32_t e) { return e > 0 ? ext[e - 1] - base : 0; };
  return runPrintable_ ? FitCharsWith<true>(part, Avail, fs, extentOf)
                       : FitCharsWith(part, Avail, fs, extentOf);
}

void TKDFormatter::FormatJustifiedText(int32_t i) {
  TCustomKDItemInfo* item = Item(i);
  const std::string& T = item->TextOrName;
  if (T.empty()) {
    FormatItem(i, &T, 0, 0);
    return;
  }
  const TFontInfo& fi = *Style_.TextStyles->Items(item->EffectiveStyleNo(&Style_));
  const std::string display = fi.StyleEx.Contains(kdfsAllCaps) ? DisplayText(T, fi) : T;
  // Word runs: each reaches to just before the next space after its first character, so every
  // run after the first begins with its separating space.
  const size_t len = display.size();
  size_t start = 0;
  while (start < len) {
    size_t end = display.find(' ', start + 1);
    if (end == std::string::npos) end = len;
    FormatItem(i, &display, static_cast<int32_t>(start), static_cast<int32_t>(end - start));
    start = end;
  }
}

void TKDFormatter::FormatTextRun(int32_t i, const std::string& Text, int32_t Offset,
                                 int32_t Length) {
  TCustomKDItemInfo* item = Item(i);
  const TParaInfo& para = *Para_;
  const int32_t styleNo = item->EffectiveStyleNo(&Style_);
  SelectTextStyle(i, styleNo);
  const TFontInfo& fi = *Style_.TextStyles->Items(styleNo);
  const bool jump = fi.Jump;
  const bool joined = item->JoinsPrevious();
  const int32_t runOffset = Offset;
  bool first = Offset == 0;
  const int32_t asc = State.TextAscent + State.VShift;
  const int32_t desc = State.TextDescent - State.VShift;

  // Top of a part that starts a line, and the new baseline.
  const auto startLine = [&]() {
    int32_t top = SatAdd(State.Y, State.PendingDescent);
    State.LineAscent = asc;
    if (IsExact(para) || (IsAtLeast(para) && State.LineAscent < State.SpacingAscent)) {
      State.LineAscent = State.SpacingAscent;
      top = SatAdd(top, State.LineAscent - asc);
    }
    State.Y = SatAdd(State.Y, SatAdd(State.PendingDescent, State.LineAscent));
    return top;
  };

  if (Length == 0) {
    // An empty text still gets a drawing item: zero wide, as high as a dash. Joined to a line
    // already past its right edge (a first character wider than the line) it begins the next
    // line, as a text of characters would.
    int32_t top;
    const bool wraps = joined && Wraps(para) && State.X > State.LineWidth;
    const bool beginsLine = !joined || wraps;
    if (beginsLine) {
      if (wraps) State.AtParagraphStart = false;
      const int32_t extra = StartNewLine(i, wraps);
      State.X = 0;
      State.Y = SatAdd(State.Y, extra);
      top = startLine();
      State.PendingDescent = desc;
    } else {
      RaiseLineAscent(asc);
      top = State.Y - asc;
      State.PendingDescent = std::max(State.PendingDescent, desc);
    }
    ApplySpacingDescent(para);
    TKDDrawLineInfo dli;
    dli.SetPosition(SatAdd(State.X, State.LineLeft), top, i, beginsLine);
    dli.SetSize(0, curEntry_->DashHeight);
    dli.Offset = Offset + 1;
    dli.Length = 0;
    // An empty jump text is no hypertext area and takes no jump number.
    if (jump) item->JumpIndex = -3;
    Insert(dli, i, first);
    return;
  }

  const int32_t itemCount = Data_.CountItems();
  runMeasured_ = false;
  runShaped_ = false;
  runStart_ = Offset;
  runBreaks_.clear();
  bool plain = false;
  if (Wraps(para)) {
    PrepareRun(Text, Offset, Length);
    plain = runPrintable_;
    if (!runPrintable_ && !item->ItemFlags.Contains(kdifWideText))
      BreaksBeyondSpaces(
          std::string_view(Text).substr(static_cast<size_t>(Offset), static_cast<size_t>(Length)),
          runBreaks_);
  }
  if (!plain)
    State.PlainFrom = INT32_MAX;
  else if (State.PlainFrom > State.DrawCount)
    State.PlainFrom = State.DrawCount;
  // The last break beyond spaces that leaves at most n bytes from pos on the line, as a length
  // from pos; -1 for none.
  const auto lastBreak = [&](int32_t from, int32_t n) {
    const auto end = std::upper_bound(runBreaks_.begin(), runBreaks_.end(), from - Offset + n);
    if (end == runBreaks_.begin() || *(end - 1) <= from - Offset) return -1;
    return *(end - 1) - (from - Offset);
  };
  bool atLineStart = first && !joined;
  int32_t pos = Offset;
  while (Length > 0) {
    if (!atLineStart && brokeAtRunEnd_) {
      // The line broke at the space that ended the previous item.
      State.AtParagraphStart = false;
      atLineStart = true;
    }
    int32_t extra = 0;
    if (atLineStart) {
      extra = StartNewLine(i, !State.AtParagraphStart);
      State.X = 0;
      // A line that wraps inside a paragraph does not start with the space after the break.
      if (!State.SkipSpace && !State.AtParagraphStart && Length > 1 && Text[pos] == ' ') {
        ++pos;
        --Length;
      }
      // Nor with a single space left before its first word (the space dropped at the break
      // may have been a run of its own, as between the word runs of a justified paragraph).
      if (!State.AtParagraphStart && Length > 1 && Text[pos] == ' ' && Text[pos + 1] != ' ') {
        ++pos;
        --Length;
      }
      State.SkipSpace = false;
    }
    const int32_t avail = std::max(0, SatSub(State.LineWidth, State.X));
    int32_t n;
    if (State.MaxLineChars > 0 && State.LineChars >= State.MaxLineChars && Wraps(para))
      n = 0;
    else if (runMeasured_)
      n = FitRun(Text, pos, Length, avail);
    else
      n = Fit(Text, pos, Length, avail, para);
    if (n == 0) {
      if (atLineStart) {
        n = clusters::Length(Text, pos);  // every line takes at least one whole cluster
      } else {
        State.AtParagraphStart = false;
        atLineStart = true;
        continue;
      }
    }
    bool dropSpace = false;
    if (n < Length) {
      // Break at the last space that fits (the character just after the fit may be that space).
      const int32_t limit = (n + 1 == Length) ? n : n + 1;
      const void* space =
          limit > 0 ? memrchr(Text.data() + pos, ' ', static_cast<size_t>(limit)) : nullptr;
      int32_t sp = space != nullptr
                       ? static_cast<int32_t>(static_cast<const char*>(space) - (Text.data() + pos))
                       : -1;
      if (sp < 0 && Text[pos + n] == ' ' &&
          (Length > n + 1 || (i + 1 < itemCount && Item(i + 1)->JoinsPrevious())))
        sp = n;
      int32_t q = runBreaks_.empty() ? -1 : lastBreak(pos, n);
      // A break after a soft hyphen shows a dash at the end of the line: the part before it and
      // the dash must fit, or an earlier place is taken.
      while (q > 0 && !showSoftHyphens_ && curEntry_ != nullptr &&
             EndsWithSoftHyphen(Text, pos + q, item->ItemFlags.Contains(kdifWideText))) {
        const int32_t w =
            runMeasured_ ? RunExtent(pos, q).cx : Measure(*State.Canvas, Text, pos, q).cx;
        if (SatAdd(w, curEntry_->DashWidth) <= avail) break;
        q = lastBreak(pos, q - 1);
      }
      if (q > 0 && q > sp &&
          !(atLineStart && OnlyZeroWidthBreaks(std::string_view(Text).substr(
                               static_cast<size_t>(pos), static_cast<size_t>(q))))) {
        n = q;  // a break the Unicode rules allow, later than the last space
      } else if (sp > 0) {
        n = sp;
        dropSpace = true;
      } else if (sp == 0) {
        n = 1;  // the line part is that single space
      } else if (!atLineStart) {
        // The remaining word moves to the next line.
        State.AtParagraphStart = false;
        atLineStart = true;
        continue;
      }
      // At a line start a word longer than the line is cut after the characters that fit.
    }

    const int32_t partStart = pos;
    pos += n;
    Length -= n;
    if (dropSpace) {
      ++pos;
      --Length;
    }
    // Only a space dropped at the end of the run stays pending for the next item, which then
    // begins the next line.
    State.SkipSpace = dropSpace && Length == 0;
    brokeAtRunEnd_ = State.SkipSpace;

    TKDDrawLineInfo dli;
    dli.ItemNo = i;
    dli.Offset = partStart + 1;
    dli.Length = n;
    TSize ext;
    if (runMeasured_) {
      ext = RunExtent(partStart, n);
    } else {
      const int32_t shaped = runShaped_ ? ShapedExtent(partStart, n) : -1;
      ext = shaped >= 0 ? TSize{shaped, runHeight_} : Measure(*State.Canvas, Text, partStart, n);
    }
    dli.Width = ext.cx;
    dli.Height = ext.cy;
    int32_t top;
    if (atLineStart) {
      dli.BeginsLine = true;
      State.Y = SatAdd(State.Y, extra);
      top = startLine();
    } else {
      RaiseLineAscent(asc);
      top = State.Y - asc;
      dli.BeginsLine = false;
    }
    dli.Left = SatAdd(State.X, State.LineLeft);
    dli.Top = top;
    State.LineChars += State.MaxLineChars > 0
                           ? utf8::CharCount(std::string_view(Text).substr(
                                 static_cast<size_t>(partStart), static_cast<size_t>(n)))
                           : n;
    const int32_t width = dli.Width;
    const int32_t d = Insert(dli, i, first);
    if (jump) AddJumpArea(d, runOffset > 0 ? NextJump_ - 1 : NextJump_, fi.JumpCursor);
    State.PendingDescent = atLineStart ? desc : std::max(State.PendingDescent, desc);
    ApplySpacingDescent(para);
    State.X = SatAdd(State.X, width);
    atLineStart = true;  // every further part begins a new line
    State.AtParagraphStart = false;
    first = false;
  }
  if (jump && runOffset == 0) GiveJumpNumber(i);
}

void TKDFormatter::DropTrailingSpace(int32_t i) {
  const int32_t d = State.DrawCount - 1;
  TKDDrawLineInfo& last = DI(d);
  TCustomKDItemInfo* it = Item(last.ItemNo);
  if (it->StyleNo < 0 || last.Length < 1 || last.BeginsLine) return;
  const std::string& T = it->TextOrName;
  const int32_t lastChar = last.Offset - 1 + last.Length - 1;
  if (lastChar < 0 || lastChar >= static_cast<int32_t>(T.size()) || T[lastChar] != ' ') return;
  // A lone space goes with its drawing item when its item keeps another one: an earlier part, or
  // the part that the item being formatted places next (at index d, which stays the item's
  // first drawing item then). A drawing item of no characters is never left at a line end.
  if (last.Length == 1 && (DI(d - 1).ItemNo == last.ItemNo || last.ItemNo == i)) {
    RemoveJumpAreas(d);
    Out_.Delete(d);
    lastNo_ = -1;
    --State.DrawCount;
  } else {
    --last.Length;
    // Measured as painting draws it: the display form of the remaining characters.
    const int32_t styleNo = it->EffectiveStyleNo(&Style_);
    const TFontInfo& fi = *Style_.TextStyles->Items(styleNo);
    TKDFontInfoCacheItem* e = EntryFor(styleNo);
    if (fi.StyleEx.Contains(kdfsAllCaps)) {
      const std::string display = DisplayText(T, fi);
      last.Width = Measure(*e->Canvas, display, last.Offset - 1, last.Length).cx;
    } else {
      last.Width = Measure(*e->Canvas, T, last.Offset - 1, last.Length).cx;
    }
    RestoreTextStyle(styleNo);
    SyncJumpAreaWidths(d);
  }
  State.SkipSpace = true;
}

// Whether the text of a drawing item (16-bit little-endian or UTF-8) ends with a soft hyphen
// at which its line broke: a space after it is where the line broke instead, and the word is
// whole.
static bool EndsWithSoftHyphen(const TCustomKDItemInfo& it, const TKDDrawLineInfo& d) {
  const bool wide = it.ItemFlags.Contains(kdifWideText);
  const std::string& text = it.TextOrName;
  const size_t end = static_cast<size_t>(d.Offset - 1 + d.Length);
  if (d.Length < 2 || !EndsWithSoftHyphen(text, static_cast<int32_t>(end), wide)) return false;
  const bool spaceAfter = wide ? end + 1 < text.size() && text[end] == ' ' && text[end + 1] == 0
                               : end < text.size() && text[end] == ' ';
  return !spaceAfter;
}

int32_t TKDFormatter::StartNewLine(int32_t i, bool Wrapping) {
  brokeAtRunEnd_ = false;
  if (Wrapping && !State.SkipSpace && State.DrawCount > 0) DropTrailingSpace(i);
  // A soft hyphen at the end of a wrapped line shows as a dash: the line grows by its width.
  if (Wrapping && State.DrawCount > 0 && State.DrawCount - 1 < State.PlainFrom &&
      !showSoftHyphens_) {
    TKDDrawLineInfo& last = DI(State.DrawCount - 1);
    TCustomKDItemInfo* it = Item(last.ItemNo);
    if (it->StyleNo >= 0 && EndsWithSoftHyphen(*it, last)) {
      const int32_t styleNo = it->EffectiveStyleNo(&Style_);
      last.Width += EntryFor(styleNo)->DashWidth;
      RestoreTextStyle(styleNo);
      SyncJumpAreaWidths(State.DrawCount - 1);
    }
  }
  FinishTab();
  const int32_t extra = FinishLine();

  TCustomKDItemInfo* item = Item(i);
  const TParaInfo& para = *Para_;
  int32_t lineIndent;
  if (State.AtParagraphStart) {
    State.LeftIndent = SX(para.LeftIndent);
    State.RightIndent = SX(para.RightIndent);
    lineIndent = (item->HasNewLine() || item->QueryFlag(kdbpOccupiesLine))
                     ? State.LeftIndent
                     : SX(SatAdd(para.LeftIndent, para.FirstIndent));
    if (!item->HasNewLine()) {
      if (i > 0) State.PendingDescent = SatAdd(State.PendingDescent, SY(ParaOf(i - 1).SpaceAfter));
      State.PendingDescent = SatAdd(State.PendingDescent, SY(para.SpaceBefore));
    }
  } else {
    lineIndent = State.LeftIndent;
  }
  const int32_t W = Wraps(para) ? Data_.TextWidth : Data_.DocumentWidth;
  State.LineWidth = SatSub(SatSub(W, State.RightIndent), lineIndent);
  State.LineLeft = SatAdd(R_.LeftOffset, lineIndent);
  State.LineChars = 0;
  State.HasAbsoluteBoxes = false;
  if ((IsAtLeast(para) || IsExact(para)) && para.LineSpacing > 0) {
    const int32_t h = SY(para.LineSpacing);
    State.SpacingAscent = RoundHalfEven(h * 0.8);
    State.SpacingDescent = h - State.SpacingAscent;
  }
  return extra;
}

}  // namespace kd
