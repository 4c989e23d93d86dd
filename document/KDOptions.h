// Option and flag types of the viewer control that a document reads through its settings
// queries: viewer options, KDF and RTF options, the control flags word, the KDF style reading
// modes, the palette mode and the document state flags. Sets store member n in bit n, so the
// stored defaults come out as the fixed numbers below.
#pragma once

#include <cstdint>

#include "platform/KDSet.h"

namespace kd {

// Viewer behaviour switches (19 members).
enum TKDOption {
  kdoAllowSelection,         // 0
  kdoSingleClick,            // 1
  kdoScrollToEnd,            // 2
  kdoClientTextWidth,        // 3
  kdoShowCheckpoints,        // 4
  kdoShowPageBreaks,         // 5
  kdoShowSpecialCharacters,  // 6
  kdoTagsArePChars,          // 7
  kdoAutoCopyText,           // 8
  kdoAutoCopyUnicodeText,    // 9
  kdoAutoCopyKDF,            // 10
  kdoAutoCopyImage,          // 11
  kdoAutoCopyRTF,            // 12
  kdoFormatInvalidate,       // 13
  kdoDblClickSelectsWord,    // 14
  kdoRClickDeselects,        // 15
  kdoDisallowDrag,           // 16
  kdoShowItemHints,          // 17
  kdoFastFormatting          // 18
};
using TKDOptions = TSet<TKDOption, uint32_t>;
// Stored value 326949.
inline constexpr TKDOptions KDDefaultOptions{
    kdoAllowSelection,      kdoScrollToEnd,     kdoShowPageBreaks, kdoAutoCopyText,
    kdoAutoCopyKDF,         kdoAutoCopyImage,   kdoAutoCopyRTF,    kdoFormatInvalidate,
    kdoDblClickSelectsWord, kdoRClickDeselects, kdoFastFormatting};

// KDF writing and reading options (16 members, stored in a word).
enum TKDFOption {
  kdfoSavePicturesBody,         // 0
  kdfoSaveControlsBody,         // 1
  kdfoIgnoreUnknownPicFmt,      // 2
  kdfoIgnoreUnknownCtrls,       // 3
  kdfoConvUnknownStylesToZero,  // 4
  kdfoConvLargeImageIdxToZero,  // 5
  kdfoSaveBinary,               // 6
  kdfoUseStyleNames,            // 7
  kdfoSaveBack,                 // 8
  kdfoLoadBack,                 // 9
  kdfoSaveTextStyles,           // 10
  kdfoSaveParaStyles,           // 11
  kdfoSaveLayout,               // 12
  kdfoLoadLayout,               // 13
  kdfoSaveDocProperties,        // 14
  kdfoLoadDocProperties         // 15
};
using TKDFOptions = TSet<TKDFOption, uint16_t>;
// Stored value 49219.
inline constexpr TKDFOptions KDDefaultKDFOptions{kdfoSavePicturesBody, kdfoSaveControlsBody,
                                                 kdfoSaveBinary, kdfoSaveDocProperties,
                                                 kdfoLoadDocProperties};

// RTF writing options (7 members). No RTF writer exists; the set is carried for the interface.
enum TKDRTFOption {
  kdrtfSavePicturesBinary,  // 0
  kdrtfDuplicateUnicode,    // 1
  kdrtfSaveEMFAsWMF,        // 2
  kdrtfSaveJpegAsJpeg,      // 3
  kdrtfSaveBitmapDefault,   // 4
  kdrtfSaveEMFDefault,      // 5
  kdrtfPNGInsteadOfBitmap   // 6
};
using TKDRTFOptions = TSet<TKDRTFOption, uint8_t>;
// Stored value 14.
inline constexpr TKDRTFOptions KDDefaultRTFOptions{kdrtfDuplicateUnicode, kdrtfSaveEMFAsWMF,
                                                   kdrtfSaveJpegAsJpeg};

// The control flags word (16 bits). Bits 1, 2, 6 and 10 steer formatting and text measurement;
// bit 11 is set by default and read nowhere.
enum TKDControlFlag {
  cfTrackJumps = 0,  // hover and jumps are tracked
  cfFlag1 = 1,
  cfFlag2 = 2,
  cfFlag3 = 3,
  cfUnclampedPointer = 4,  // pointer not clamped to the client area while a selection is dragged
  cfFlag5 = 5,
  cfFlag6 = 6,
  cfFlag7 = 7,
  cfTopLevel = 8,  // the data belongs directly to a viewer
  cfFlag9 = 9,
  cfFlag10 = 10,
  cfFlag11 = 11,
  cfFlag12 = 12,
  cfFlag13 = 13,
  cfFlag14 = 14,
  cfFlag15 = 15
};
using TKDControlFlags = TSet<TKDControlFlag, uint16_t>;
// Stored value 3331.
inline constexpr TKDControlFlags KDDefaultControlFlags{cfTrackJumps, cfFlag1, cfTopLevel, cfFlag10,
                                                       cfFlag11};

// The default word delimiters of the viewer: 28 characters, held in UTF-8 (the typographic
// quotes, the no-break space and the low double quote are multi-byte characters).
inline constexpr const char* KDDefaultDelimiters =
    " .;,:(){}\"/\\<>!?[]\u2018\u2019\u201C\u201D-+*=\u00A0\u201E";

// Style handling when KDF is read.
enum TKDFReaderStyleMode { kdf_sIgnore, kdf_sInsertMap, kdf_sInsertMerge };

// KDF warnings byte: warnings of the last KDF reading. Bits without a name are not set by any
// reader of this system.
enum TKDFWarning {
  kdfwUnknownPicFormat = 0,  // no registered graphic class has the stored class name
  kdfwWarning1 = 1,
  kdfwWarning2 = 2,
  kdfwWarning3 = 3,
  kdfwWarning4 = 4,
  kdfwWarning5 = 5,
  kdfwInvalidPicture = 6,  // loading picture data failed
  kdfwWarning7 = 7
};
using TKDFWarnings = TSet<TKDFWarning, uint8_t>;

// What is done with pictures on palette-based displays.
enum TKDPaletteAction { kdpaDoNothing, kdpaAssignPalette, kdpaCreateCopies, kdpaCreateCopiesEx };

// Document state flags (40 members, kept by every document). Members without a name of their
// own are reserved for state of derived documents.
enum TKDDocStateFlag {
  dsSelecting = 0,
  dsLineSelecting = 1,
  dsJumpHovered = 2,
  dsFormatting = 3,
  dsState4 = 4,
  dsWordJustSelected = 5,
  dsBackgroundUpdating = 6,
  dsState7 = 7,
  dsClearing = 8,  // set while the document is cleared
  dsState9 = 9,
  dsState10 = 10,
  dsState11 = 11,
  dsFocusFromMouse = 12,
  dsDeselecting = 13,
  dsState14 = 14,
  dsState15 = 15,
  dsState16 = 16,
  dsState17 = 17,
  dsState18 = 18,
  dsState19 = 19,
  dsState20 = 20,
  dsNamed = 21,
  dsState22 = 22,
  dsState23 = 23,
  dsState24 = 24,
  dsState25 = 25,
  dsState26 = 26,
  dsState27 = 27,
  dsState28 = 28,
  dsState29 = 29,
  dsState30 = 30,
  dsState31 = 31,
  dsState32 = 32,
  dsState33 = 33,
  dsState34 = 34,
  dsState35 = 35,
  dsState36 = 36,
  dsState37 = 37,
  dsState38 = 38,
  dsState39 = 39
};
using TKDDocState = TSet<TKDDocStateFlag, uint64_t>;

}  // namespace kd
