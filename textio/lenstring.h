// Length-prefixed byte strings of at most N bytes. Storing a longer value
// keeps its first N bytes without error; nothing here allocates.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace textio {

template <std::size_t N>
struct LenString {
  static_assert(N >= 1 && N <= 255);
  static constexpr std::size_t kCapacity = N;

  uint8_t len = 0;
  std::array<uint8_t, N> bytes{};

  constexpr LenString() = default;
  // Cuts to N bytes.
  constexpr LenString(std::string_view s) { Assign(s); }  // NOLINT: implicit on purpose
  template <std::size_t M>
  constexpr LenString(const LenString<M>& other) {  // NOLINT: assignment between widths cuts
    Assign(other.view());
  }

  constexpr void Assign(std::string_view s) {
    len = static_cast<uint8_t>(std::min(s.size(), N));
    for (std::size_t i = 0; i < len; ++i) bytes[i] = static_cast<uint8_t>(s[i]);
  }
  constexpr void Assign(std::span<const uint8_t> s) {
    len = static_cast<uint8_t>(std::min(s.size(), N));
    for (std::size_t i = 0; i < len; ++i) bytes[i] = s[i];
  }
  // Appends as much of s as fits in N.
  constexpr void Append(std::span<const uint8_t> s) {
    std::size_t room = N - len;
    std::size_t n = std::min(room, s.size());
    for (std::size_t i = 0; i < n; ++i) bytes[len + i] = s[i];
    len = static_cast<uint8_t>(len + n);
  }
  constexpr void Append(std::string_view s) {
    Append(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  }

  constexpr std::span<const uint8_t> view() const { return {bytes.data(), len}; }
  std::string_view sv() const { return {reinterpret_cast<const char*>(bytes.data()), len}; }
  constexpr std::size_t size() const { return len; }
  constexpr bool empty() const { return len == 0; }
};

using String255 = LenString<255>;
using String80 = LenString<80>;

// Joining keeps at most 255 bytes.
template <std::size_t A, std::size_t B>
constexpr String255 Join(const LenString<A>& a, const LenString<B>& b) {
  String255 r(a);
  r.Append(b.view());
  return r;
}

// Byte-wise unsigned comparison over the shorter length; then the shorter is
// smaller. Returns <0, 0 or >0.
template <std::size_t A, std::size_t B>
constexpr int Compare(const LenString<A>& a, const LenString<B>& b) {
  std::size_t n = std::min<std::size_t>(a.len, b.len);
  for (std::size_t i = 0; i < n; ++i) {
    if (a.bytes[i] != b.bytes[i]) return a.bytes[i] < b.bytes[i] ? -1 : 1;
  }
  if (a.len == b.len) return 0;
  return a.len < b.len ? -1 : 1;
}

template <std::size_t A, std::size_t B>
constexpr bool operator==(const LenString<A>& a, const LenString<B>& b) {
  return Compare(a, b) == 0;
}

// Substring from a 1-based start: a start below 1 counts as 1, a start past
// the end gives the empty string, a negative count counts as 0.
template <std::size_t A>
constexpr String255 SubString(const LenString<A>& s, int32_t start, int32_t count) {
  String255 r;
  if (start < 1) start = 1;
  if (count < 0) count = 0;
  if (start > s.len) return r;
  int32_t avail = s.len - start + 1;
  int32_t n = std::min(avail, count);
  r.Assign(std::span<const uint8_t>(s.bytes.data() + (start - 1), static_cast<std::size_t>(n)));
  return r;
}

// Only a-z change; accented letters and every other byte stay as they are.
constexpr uint8_t UpCase(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - ('a' - 'A')) : c;
}

template <std::size_t A>
constexpr LenString<A> UpCase(const LenString<A>& s) {
  LenString<A> r = s;
  for (std::size_t i = 0; i < r.len; ++i) r.bytes[i] = UpCase(r.bytes[i]);
  return r;
}

}  // namespace textio
