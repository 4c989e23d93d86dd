// Sets of enumeration members: bit n is member n, stored in the width each set type declares,
// so stored values (such as Options 326949) come out exactly.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace kd {

template <typename E, typename Storage = uint32_t>
class TSet {
  static_assert(std::is_enum_v<E>);
  static_assert(std::is_unsigned_v<Storage>);

 public:
  using StorageType = Storage;
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> members) {
    for (E m : members) bits_ |= Bit(m);
  }
  static constexpr TSet FromValue(Storage v) {
    TSet s;
    s.bits_ = v;
    return s;
  }
  constexpr Storage Value() const { return bits_; }

  constexpr bool Contains(E m) const { return (bits_ & Bit(m)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TSet& Include(E m) {
    bits_ |= Bit(m);
    return *this;
  }
  constexpr TSet& Exclude(E m) {
    bits_ &= static_cast<Storage>(~Bit(m));
    return *this;
  }
  constexpr TSet& Set(E m, bool on) { return on ? Include(m) : Exclude(m); }

  constexpr TSet operator+(TSet o) const { return FromValue(bits_ | o.bits_); }
  constexpr TSet operator-(TSet o) const {
    return FromValue(bits_ & static_cast<Storage>(~o.bits_));
  }
  constexpr TSet operator*(TSet o) const { return FromValue(bits_ & o.bits_); }
  constexpr TSet& operator+=(TSet o) {
    bits_ |= o.bits_;
    return *this;
  }
  constexpr TSet& operator-=(TSet o) {
    bits_ &= static_cast<Storage>(~o.bits_);
    return *this;
  }
  constexpr TSet& operator*=(TSet o) {
    bits_ &= o.bits_;
    return *this;
  }
  constexpr bool operator==(const TSet&) const = default;
  // True when every member of this set is in o.
  constexpr bool SubsetOf(TSet o) const { return (bits_ & ~o.bits_) == 0; }

 private:
  // A member outside the storage width (or a negative value read from outside) has no bit:
  // it is never contained and including it changes nothing, instead of shifting out of range.
  static constexpr Storage Bit(E m) {
    const auto n = static_cast<long long>(m);
    if (n < 0 || n >= static_cast<long long>(sizeof(Storage) * 8)) return 0;
    return static_cast<Storage>(Storage{1} << static_cast<unsigned>(n));
  }
  Storage bits_ = 0;
};

}  // namespace kd
