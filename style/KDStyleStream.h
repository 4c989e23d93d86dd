// The published properties of the style sheet and of every style class, registered with the
// form-description registry (platform/KDStream.h), so a sheet can be written to a description
// and read back:
//
//   kd::RegisterStyleStreamClasses();
//   std::string text = kd::WriteComponent(sheet);
//   kd::ReadComponentInto(text, sheet);          // or kd::ReadComponentAs<kd::TKDStyle>(text)
//
// Besides the published fields: text styles accept the legacy "SingleSymbols" when reading;
// list styles write "LstID", list levels "FormatStringCode" (and accept and discard
// "FormatStringCodeW"); templates write "IDProp". The four base properties are refused inside a
// template's style parts ("This property is not valid here").
#pragma once

namespace kd {

// Registers TKDStyle and the style classes; calling it again does nothing.
void RegisterStyleStreamClasses();

namespace detail {
// The parts of the registration, one per concern (KDStyleStreamParts.cpp).
void RegisterParaStreamClasses();
void RegisterListStreamClasses();
void RegisterTemplateStreamClasses();
}  // namespace detail

}  // namespace kd
